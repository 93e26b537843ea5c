/*
 * Builds the bodies for the two fallback address sources (song info and tracker) and for lyrics
 * search and download, all derived from catalogue hits found by file hash. Each reply function
 * tests its special hashes first, then serves known hits through the shared body builders. The
 * lyrics search hands out an id and an access key, and LyricsDownloadReplyBody recomputes the key
 * from the hit to accept or refuse a download.
 */
#include "testing/fake_service/FakeFallbackReplies.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text/Md5.h"

namespace melvora::testing {

namespace {

// Lyrics ids are the hit's ID behind this prefix, so they never pass for song IDs.
constexpr std::string_view kLyricsIdPrefix = "9";

// Every 3 input bytes become 4 characters. A short last group of `count` bytes emits count+1
// characters and pads the rest with '=': 1 byte gives 2 characters plus "==", 2 bytes give 3 plus
// "=".
std::string Base64(std::string_view bytes) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            // Missing bytes of a short group count as zero.
            const uint32_t byte = j < count ? static_cast<unsigned char>(bytes[i + j]) : 0;
            group = (group << 8) | byte;
        }
        for (std::size_t j = 0; j < 4; ++j) {
            // The shift 18 - 6j takes the j-th 6-bit slice from the top of the 24-bit group.
            out.push_back(j <= count ? kAlphabet[(group >> (18 - 6 * j)) & 0x3F] : '=');
        }
    }
    return out;
}

// A body whose JSON breaks off in the middle of the address, as a reply cut by a proxy does.
std::string CutInTheAddress(const std::string& body) {
    const std::size_t address = body.find("http:");
    // Keeps 12 bytes from "http:", which is the 9-byte "http:\/\/" and the first three host
    // characters. A body without an address is cut in half.
    return body.substr(0, address == std::string::npos ? body.size() / 2 : address + 12);
}

constexpr std::string_view kNotJsonPage =
    "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad "
    "Gateway</h1></center>\r\n</body>\r\n</html>\r\n";

std::string HitField(const FakeHit* hit, const std::string FakeHit::*field) {
    // Reads the member through a pointer to member, so one helper serves both names; empty when
    // there is no hit.
    return hit ? hit->*field : std::string();
}

// `url` goes inside quotes; `backups` is the inside of the array, each entry quoted.
std::string SongInfoBody(std::string_view hash, const std::string& url,
                         const std::string& backups) {
    // An unknown hash still gets a body, with empty names.
    const FakeHit* hit = FakeHitWithHash(hash);
    const std::string song = HitField(hit, &FakeHit::songName);
    const std::string singer = HitField(hit, &FakeHit::singerName);
    return R"({"fileHead":100,"q":0,"extra":{"128hash":")" + std::string(hash) +
           R"(","128filesize":65536,"320hash":"","320filesize":0,"sqhash":"","sqfilesize":0},)"
           R"("fileSize":65536,"choricSinger":")" +
           singer + R"(","album_img":"","url":")" + url + R"(","hash":")" + std::string(hash) +
           R"(","bitRate":128,"backup_url":[)" + backups + R"(],"songName":")" + song +
           R"(","privilege":8,"status":1,"timeLength":4,"singerName":")" + singer +
           R"(","errcode":0,"error":"","fileName":")" + singer + " - " + song +
           R"(","extName":"mp3"})";
}

// `urlValue` is JSON: a quoted string or an array.
std::string TrackerBody(std::string_view hash, const std::string& urlValue) {
    const FakeHit* hit = FakeHitWithHash(hash);
    return R"({"status":1,"url":)" + urlValue + R"(,"fileName":")" +
           HitField(hit, &FakeHit::singerName) + " - " + HitField(hit, &FakeHit::songName) +
           R"(","fileSize":65536,"bitRate":128,"extName":"mp3","timeLength":4})";
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return text;
}

}  // namespace

std::string TrackerKeyFor(std::string_view hash) {
    // The hash is used as received, so a different spelling of the same hash gives a different
    // key.
    return Md5Hex(std::string(hash) + "kgcloud");
}

std::string SongInfoReplyBody(std::string_view hash, std::string_view mediaHost, bool tooFrequent) {
    // Checked first, so a too-frequent ask beats every hash-specific shape.
    if (tooFrequent) {
        return R"({"status":0,"errcode":1002,"error":"\u8bf7\u6c42\u8fc7\u4e8e\u9891\u7e41"})";
    }
    if (hash == kNotJsonHash) {
        return std::string(kNotJsonPage);
    }
    const std::string address = EscapedMediaAddress(hash, mediaHost);
    const std::string quoted = "\"" + address + "\"";
    if (hash == kTruncatedHash) {
        // The full served body, then cut off.
        return CutInTheAddress(SongInfoBody(hash, address, quoted));
    }
    if (hash == kBackupUrlHash) {
        // `url` stays empty and the address goes only into backup_url.
        return SongInfoBody(hash, "", quoted);
    }
    const bool served = hash == kSongInfoHash || hash == kDemoSongInfoHash ||
                        hash == kTooFrequentHash || IsOrdinaryHash(hash);
    // Any other hash, such as kRefusedHash or an unknown one, gets empty `url` and empty
    // backup_url.
    return served ? SongInfoBody(hash, address, quoted) : SongInfoBody(hash, "", "");
}

std::string TrackerReplyBody(std::string_view hash, bool keyIsRight, std::string_view mediaHost) {
    // The key is checked before the hash, so a wrong key is refused even for special hashes.
    if (!keyIsRight) {
        return R"({"status":0,"error":"key error"})";
    }
    if (hash == kNotJsonHash) {
        return std::string(kNotJsonPage);
    }
    const std::string quoted = "\"" + EscapedMediaAddress(hash, mediaHost) + "\"";
    if (hash == kTruncatedHash) {
        return CutInTheAddress(TrackerBody(hash, quoted));
    }
    if (hash == kTrackerHash) {
        // The address comes as a one-element array.
        return TrackerBody(hash, "[" + quoted + "]");
    }
    // The tracker also serves kBackupUrlHash, but not kDemoSongInfoHash, which gets the status-2
    // refusal.
    const bool served = hash == kSongInfoHash || hash == kBackupUrlHash ||
                        hash == kTooFrequentHash || IsOrdinaryHash(hash);
    return served ? TrackerBody(hash, quoted)
                  : R"({"status":2,"error":"\u6ca1\u6709\u7248\u6743"})";
}

std::string LyricsIdOf(std::string_view hash) {
    const FakeHit* hit = FakeHitWithHash(hash);
    // For example, id "501" becomes "9501".
    return hit ? std::string(kLyricsIdPrefix) + hit->id : std::string();
}

std::string LyricsAccessKeyOf(std::string_view hash) {
    // Upper-case hex MD5 of "lyrics:" and the hash, only for hashes the catalogue knows.
    return FakeHitWithHash(hash) ? Upper(Md5Hex("lyrics:" + std::string(hash))) : std::string();
}

std::string LyricsOf(std::string_view hash) {
    const FakeHit* hit = FakeHitWithHash(hash);
    if (hit == nullptr) {
        return {};
    }
    // The hit's ID is in the title and the first line, so each hit's lyrics differ. The raw text
    // is Base64-encoded only in the download.
    return "[id:$00000000]\r\n[ti:" + hit->id + "]\r\n[00:00.50]第一行 " + hit->id +
           "\r\n[00:02.00]Second line / \"quoted\"\r\n";
}

std::string LyricsSearchReplyBody(std::string_view hash) {
    std::string candidates;
    // Without a hit the candidate list is empty and `proposal` is "".
    if (const FakeHit* hit = FakeHitWithHash(hash)) {
        candidates = R"({"id":")" + LyricsIdOf(hash) +
                     R"(","product_from":"Loopback",)"
                     R"("accesskey":")" +
                     LyricsAccessKeyOf(hash) +
                     R"(","can_score":true,)"
                     R"("singer":")" +
                     hit->singerName + R"(","song":")" + hit->songName +
                     R"(","duration":4000,"uid":"1000000010","nickname":"Loopback",)"
                     R"("language":"","krctype":2,"score":60,"contenttype":0})";
    }
    return R"({"status":200,"info":"OK","errcode":200,"errmsg":"OK","keyword":"",)"
           R"("proposal":")" +
           LyricsIdOf(hash) +
           R"(","has_complete_right":0,"ugc":0,)"
           R"("ugccount":0,"expire":0,"candidates":[)" +
           candidates + R"(],"ugccandidates":[],"artists":[],"ai_candidates":[]})";
}

std::string LyricsDownloadReplyBody(std::string_view id, std::string_view accessKey) {
    // Strips the prefix and looks the hit up by ID. An id without the prefix is unknown.
    const FakeHit* hit = id.starts_with(kLyricsIdPrefix)
                             ? FakeHitWithId(id.substr(kLyricsIdPrefix.size()))
                             : nullptr;
    // A hit without a FileHash cannot be downloaded, since its key derives from the hash. The key
    // must match exactly, upper case included.
    if (hit == nullptr || hit->fileHash.empty() || accessKey != LyricsAccessKeyOf(hit->fileHash)) {
        return R"({"status":404,"info":"no lyrics or wrong accesskey","error_code":0})";
    }
    return R"({"content":")" + Base64(LyricsOf(hit->fileHash)) +
           R"(","info":"OK","_source":"candidate","status":200,"contenttype":0,"error_code":0,)"
           R"("fmt":"lrc","charset":"utf8"})";
}

}  // namespace melvora::testing
