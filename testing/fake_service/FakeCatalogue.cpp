/*
 * Holds the fake service's fixed catalogue of hits per keyword and renders the JSON bodies for
 * song search and play data. The catalogue is a function-local static map built on first use.
 * FakeHitsFor, FakeHitWithHash and FakeHitWithId all read it, so the references and pointers they
 * return stay valid after that first call. SearchReplyBody turns a keyword's hits into a reply
 * through HitJson. PlayDataReplyBody picks its reply shape from the special hashes of the header
 * and looks the hit up by hash only for the name fields.
 */
#include "testing/fake_service/FakeCatalogue.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace melvora::testing {

namespace {

// 32 upper-case hex digits derived from `seed`, so every hit has a stable hash of the real shape.
std::string HashOf(std::string_view seed) {
    // Two 64-bit accumulators, each advanced by every byte of the seed in its own way; together
    // they print as the two halves of the hash.
    uint64_t first = 1469598103934665603ULL;
    uint64_t second = 1099511628211ULL;
    for (const char c : seed) {
        first = (first ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        second = (second + static_cast<unsigned char>(c)) * 6364136223846793005ULL + 1;
    }
    // 33 chars are 32 digits plus the NUL that snprintf writes. Each %016llX pads one 64-bit value
    // to exactly 16 digits, so the result is always 32 characters.
    std::array<char, 33> digits{};
    std::snprintf(digits.data(), digits.size(), "%016llX%016llX",
                  static_cast<unsigned long long>(first), static_cast<unsigned long long>(second));
    // Copies the characters up to the terminating NUL.
    return digits.data();
}

FakeHit Hit(std::string songName, std::string singerName, std::string id) {
    FakeHit hit{.songName = std::move(songName), .singerName = std::move(singerName), .id = id};
    // The seed joins the song name and the id, so the hash depends on both and is the same on
    // every run.
    hit.fileHash = HashOf(hit.songName + "|" + hit.id);
    return hit;
}

FakeHit DemoSongInfoHit() {
    FakeHit hit = Hit("<em>Demo<\\/em> 随身听", "夏天", "103880184");
    // A fixed hash instead of a derived one, so the fallback replies can single this hit out.
    hit.fileHash = kDemoSongInfoHash;
    return hit;
}

std::vector<FakeHit> DemoHits() {
    // Names keep the reply's <em> tags and escaped slashes verbatim. This order is the reply
    // order, and PlayDataLyricsOf reads the first entry.
    return {
        Hit("<em>Demo<\\/em> 晴空", "林夏", "103880178"),
        Hit("夜曲 (<em>Demo<\\/em>)", "陈默", "103880179"),
        Hit("Morning <em>Demo<\\/em>", "The Loopbacks", "103880180"),
        Hit("海边的<em>Demo<\\/em>", "苏小雨、陈默", "103880181"),
        Hit("<em>Demo<\\/em> Tape No.5", "Fake Band", "103880182"),
        Hit("城市灯火", "<em>Demo<\\/em>乐队", "103880183"),
        DemoSongInfoHit(),
    };
}

std::vector<FakeHit> ThirtyHits() {
    std::vector<FakeHit> hits;
    for (int i = 1; i <= 30; ++i) {
        // For example, i = 7 gives "Track 07" with id "200007", and i = 30 gives "Track 30" with
        // id "200030".
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        hits.push_back(Hit("Track " + number, "Bench Band", std::to_string(200000 + i)));
    }
    return hits;
}

std::vector<FakeHit> FirstOf(std::vector<FakeHit> hits, std::size_t count) {
    // Keeps at most `count` leading hits; a count past the size leaves the list whole.
    hits.resize(std::min(count, hits.size()));
    return hits;
}

std::vector<FakeHit> ShiftHits() {
    std::vector<FakeHit> hits = {Hit("Alpha", "Ann", "301"), Hit("Beta", "Bob", "302"),
                                 Hit("Gamma", "Cid", "303")};
    // With an empty hash, HitJson writes no FileHash key for the middle hit, so its fields differ
    // in number from its neighbours'.
    hits[1].fileHash.clear();
    return hits;
}

std::vector<FakeHit> OriSongHits() {
    std::vector<FakeHit> hits = {Hit("Cover", "Dee", "401"), Hit("Plain", "Eve", "402")};
    // Only the first hit gets an OriSongName key; the second keeps an empty one, which HitJson
    // skips.
    hits[0].oriSongName = "Original";
    return hits;
}

std::vector<FakeHit> QuirksHits() {
    std::vector<FakeHit> hits = {
        Hit("Say \\\"Hi\\\" again", "\\u5468\\u6770\\u4f26", "501"),
        Hit("<EM>Loud<\\/EM> Song", "AC\\/DC", "502"),
        Hit("quiet", "nobody", "503"),
    };
    // The second hit also gets its hash wrapped in tags, and the third gets all of its keys in
    // lower case.
    hits[1].highlightedFileHash = true;
    hits[2].lowerCaseKeys = true;
    return hits;
}

std::vector<FakeHit> RestrictedHits() {
    std::vector<FakeHit> hits = {Hit("Free", "Fay", "601"), Hit("Refused", "Gus", "602"),
                                 Hit("Gone", "Hal", "603"), Hit("Blank", "Ivy", "604")};
    // Each hit but the first takes one of the three refusal hashes that PlayDataReplyBody answers
    // in its own ways.
    hits[1].fileHash = kRefusedHash;
    hits[2].fileHash = kNoDataHash;
    hits[3].fileHash = kEmptyAddressHash;
    return hits;
}

std::vector<FakeHit> FallbackHits() {
    std::vector<FakeHit> hits = {Hit("Mobile", "Jo", "611"),  Hit("Backup", "Kit", "612"),
                                 Hit("Tracker", "Lu", "613"), Hit("Busy", "Mo", "614"),
                                 Hit("Junk", "Ned", "615"),   Hit("Cut", "Oz", "616")};
    // Index i reads both arrays, so there must be as many hashes as hits (six each), in the
    // header's order.
    const std::string_view hashes[] = {kSongInfoHash,    kBackupUrlHash, kTrackerHash,
                                       kTooFrequentHash, kNotJsonHash,   kTruncatedHash};
    for (std::size_t i = 0; i < hits.size(); ++i) {
        hits[i].fileHash = hashes[i];
    }
    return hits;
}

std::vector<FakeHit> HostileNameHits() {
    std::vector<FakeHit> hits = {Hit("Passwd", "Root", "701"), Hit("../../x", "Dot", "702"),
                                 Hit("Bell\x07Ring", "Ctl", "703"), Hit("Detour", "Hop", "704"),
                                 Hit("Calm", "Ok", "705")};
    // The first hit's play address becomes the local file, and the fourth hit's media request is
    // redirected there. The second and third carry names unfit for files.
    hits[0].fileHash = kLocalFileHash;
    hits[3].fileHash = kRedirectToFileHash;
    return hits;
}

const std::map<std::string, std::vector<FakeHit>, std::less<>>& Catalogue() {
    // Built once, on first call. std::less<> lets find take a string_view directly. The "one" and
    // "ten" entries are identical copies of ThirtyHits entries, so whichever keyword FindHit
    // reaches first gives the same fields.
    static const std::map<std::string, std::vector<FakeHit>, std::less<>> catalogue = {
        {std::string(kDemoKeyword), DemoHits()},
        {std::string(kThirtyKeyword), ThirtyHits()},
        {std::string(kOneKeyword), FirstOf(ThirtyHits(), 1)},
        {std::string(kTenKeyword), FirstOf(ThirtyHits(), 10)},
        {std::string(kShiftKeyword), ShiftHits()},
        {std::string(kOriSongKeyword), OriSongHits()},
        {std::string(kQuirksKeyword), QuirksHits()},
        {std::string(kRestrictedKeyword), RestrictedHits()},
        {std::string(kFallbackKeyword), FallbackHits()},
        {std::string(kHostileNamesKeyword), HostileNameHits()},
        {std::string(kHugeReplyKeyword), {Hit("Needle", "Hay", "801")}},
        {std::string(kNulReplyKeyword),
         {Hit("Before One", "Nul", "811"), Hit("Before Two", "Nul", "812"),
          Hit("After", "Nul", "813")}},
        {std::string(kHugeHeadKeyword),
         {Hit("Heavy Head", "Big", "821"), Hit("Long Lines", "Big", "822")}},
    };
    return catalogue;
}

std::string Key(const FakeHit& hit, std::string_view key) {
    std::string out = "\"";
    for (const char c : key) {
        // Adding 32 maps ASCII A-Z to a-z. For example, "FileHash" becomes "\"FileHash\":", or
        // "\"filehash\":" with lowerCaseKeys.
        out.push_back(hit.lowerCaseKeys && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    return out + "\":";
}

std::string StringField(const FakeHit& hit, std::string_view key, std::string_view value) {
    // The value goes between quotes with no escaping, so names must already be in the reply's
    // escaped form. The trailing comma means the last field cannot use this helper.
    return Key(hit, key) + "\"" + std::string(value) + "\",";
}

// One entry of "lists", keys in the service's order. HQFileHash, SQFileHash, AlbumID and
// MixSongID sit beside the keys the search reads, as in the real replies.
std::string HitJson(const FakeHit& hit, std::size_t index) {
    std::string json = "{";
    json += StringField(hit, "SongName", hit.songName);
    if (!hit.oriSongName.empty()) {
        json += StringField(hit, "OriSongName", hit.oriSongName);
    }
    json += StringField(hit, "SingerName", hit.singerName);
    json += StringField(hit, "FileName", hit.singerName + " - " + hit.songName);
    if (!hit.fileHash.empty()) {
        // With highlightedFileHash, the first eight digits go inside tags. For example, "ABCDEF01"
        // followed by the other 24 digits becomes "<em>ABCDEF01<\/em>" followed by those 24
        // digits.
        json += StringField(hit, "FileHash",
                            hit.highlightedFileHash ? "<em>" + hit.fileHash.substr(0, 8) +
                                                          "<\\/em>" + hit.fileHash.substr(8)
                                                    : hit.fileHash);
    }
    // Seeded with "HQ" and the id, so every hit has this key even when its FileHash is missing.
    json += StringField(hit, "HQFileHash", HashOf("HQ" + hit.id));
    json += StringField(hit, "SQFileHash", "");
    json += StringField(hit, "ID", hit.id);
    // `index` is the hit's position in the reply. The third hit (index 2) gets AlbumID 9000002 and
    // Duration 180 + 14 = 194.
    json += StringField(hit, "AlbumID", std::to_string(9000000 + index));
    json += StringField(hit, "MixSongID", "3" + hit.id);
    json += StringField(hit, "AlbumName", "Loopback Sessions");
    json += Key(hit, "Duration") + std::to_string(180 + 7 * index) + ",";
    json += Key(hit, "Privilege") + "8,";
    // The last field ends without a comma, so it is written by hand.
    json += Key(hit, "Bitrate") + "128";
    return json + "}";
}

// The same bytes on every call: a xorshift generator from a fixed seed.
std::string JunkBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // A fixed nonzero start: xorshift never takes a nonzero state to zero, and the fixed seed
    // makes every call give the same bytes.
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Each byte is the top 8 bits of the current state.
        byte = static_cast<char>(state >> 56);
    }
    return bytes;
}

bool IsFallbackOnlyHash(std::string_view fileHash) {
    // Hashes that only a fallback source serves or breaks. The two that get 20010 are caught
    // before PlayDataReplyBody asks this.
    return fileHash == kSongInfoHash || fileHash == kDemoSongInfoHash ||
           fileHash == kBackupUrlHash || fileHash == kTrackerHash || fileHash == kTooFrequentHash ||
           fileHash == kNotJsonHash || fileHash == kTruncatedHash;
}

template <typename Predicate>
const FakeHit* FindHit(Predicate matches) {
    // Walks the keywords in map key order and returns the first hit that matches. The pointer
    // points into the static catalogue.
    for (const auto& [keyword, hits] : Catalogue()) {
        for (const FakeHit& hit : hits) {
            if (matches(hit)) {
                return &hit;
            }
        }
    }
    return nullptr;
}

// `text` as the inside of a JSON string: quotes, backslashes, slashes and line ends escaped the
// way the service writes them.
std::string EscapedForJson(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                // Any other byte, including UTF-8 sequences and other control characters, passes
                // unchanged.
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace

const std::vector<FakeHit>& FakeHitsFor(std::string_view keyword) {
    // An unknown keyword gets a static empty vector, so the returned reference is always valid.
    static const std::vector<FakeHit> none;
    const auto found = Catalogue().find(keyword);
    return found == Catalogue().end() ? none : found->second;
}

std::string SearchReplyBody(std::string_view keyword) {
    if (keyword == kErrorKeyword) {
        // The error keyword skips the catalogue: a fixed status-0 reply with an empty list.
        return R"({"status":0,"error_code":20028,"data":{"lists":[]}})";
    }
    if (keyword == kJunkReplyKeyword) {
        return JunkBytes(kJunkReplyBytes);
    }
    const std::vector<FakeHit>& hits = FakeHitsFor(keyword);
    std::string lists;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        // The NUL goes in front of the last hit, so only the hits before it can be read as text.
        const bool nulFirst = keyword == kNulReplyKeyword && i + 1 == hits.size();
        // A comma goes before every hit but the first. For "nul" with three hits, the NUL sits
        // between the second comma and the third hit's "{".
        lists += (i == 0 ? "" : ",") + (nulFirst ? std::string(1, '\0') : "") + HitJson(hits[i], i);
    }
    // `total` counts the hits written, and is 0 for an unknown keyword.
    std::string body = R"({"status":1,"error_code":0,"data":{"page":1,"tab":"全部","lists":[)" +
                       lists + R"(],"chinesecount":0,"correctiontype":0,"total":)" +
                       std::to_string(hits.size()) + R"(,"istagresult":0},"errcode":0,"error":"")";
    if (keyword == kHugeReplyKeyword) {
        // Padded with one long string value up to the promised size.
        constexpr std::string_view opening = R"(,"padding":")";
        // The body plus `opening`, `fill`, the closing quote and the final "}" added at return
        // make exactly kHugeReplyBytes.
        const std::size_t fill = kHugeReplyBytes - body.size() - opening.size() - 2;
        body += std::string(opening) + std::string(fill, 'x') + "\"";
    }
    return body + "}";
}

std::vector<std::string> SearchReplyExtraHeaders(std::string_view keyword) {
    std::vector<std::string> lines;
    // Only the big-head keyword gets extra lines.
    if (keyword != kHugeHeadKeyword) {
        return lines;
    }
    // Lines of 100 bytes with their CR LF, numbered so none repeats another.
    std::size_t total = 0;
    for (int number = 0; total < kHugeHeadBytes; ++number) {
        std::string digits = std::to_string(number);
        // Zero-pads to five digits; for example, 42 becomes "00042".
        digits.insert(0, 5 - std::min<std::size_t>(5, digits.size()), '0');
        std::string line = "X-Filler-" + digits + ": ";
        // Each line is 98 bytes, 100 with CR LF. The loop stops once the total reaches
        // kHugeHeadBytes, which takes 1024 lines (numbers 0 to 1023).
        line += std::string(98 - line.size(), 'f');
        total += line.size() + 2;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string PlayDataReplyBody(std::string_view fileHash, std::string_view albumId,
                              std::string_view mediaHost) {
    // These come first: kBackupUrlHash and kNotJsonHash are also fallback-only and would otherwise
    // get the 30020 object.
    if (fileHash.empty() || fileHash == kRefusedHash || fileHash == kBackupUrlHash ||
        fileHash == kNotJsonHash) {
        return R"({"status":0,"err_code":20010,"data":[]})";
    }
    if (fileHash == kNoDataHash) {
        return R"({"status":0,"err_code":30020,"data":{}})";
    }
    if (IsFallbackOnlyHash(fileHash)) {
        return R"({"status":0,"err_code":30020,)"
               R"("data":{"SSA-HMID":"6f1c2a9e0d7b4c3a","is_publish":1,"privilege":0}})";
    }
    // An unknown hash still gets a success reply, with empty name fields because `hit` is null.
    const FakeHit* hit = FakeHitWithHash(fileHash);
    const std::string hash(fileHash);
    std::string address =
        fileHash == kEmptyAddressHash ? std::string() : EscapedMediaAddress(fileHash, mediaHost);
    if (fileHash == kLocalFileHash) {
        // Already spelled with escaped slashes, since it goes into the JSON unchanged.
        address = "file:\\/\\/\\/etc\\/passwd";
    }
    const std::string lyrics = PlayDataLyricsOf(fileHash);
    // The lyrics key appears only when there are lyrics. It closes author_name's string and opens
    // its own, which play_url's opening quote then closes.
    return R"({"status":1,"err_code":0,"data":{"hash":")" + hash +
           R"(","timelength":4000,"filesize":0,"audio_name":")" +
           (hit ? hit->singerName + " - " + hit->songName : std::string()) +
           R"(","have_album":1,"album_name":"Loopback Sessions","album_id":")" +
           std::string(albumId) + R"(","img":"http:\/\/)" + std::string(mediaHost) +
           R"(\/img\/cover.jpg","author_name":")" + (hit ? hit->singerName : std::string()) +
           (lyrics.empty() ? std::string() : R"(","lyrics":")" + EscapedForJson(lyrics)) +
           R"(","play_url":")" + address + R"(","play_backup_url":")" + address +
           R"(","bitrate":128}})";
}

std::string EscapedMediaAddress(std::string_view fileHash, std::string_view mediaHost) {
    return "http:\\/\\/" + std::string(mediaHost) + "\\/media\\/" + std::string(fileHash) + ".mp3";
}

std::string PlayDataLyricsOf(std::string_view fileHash) {
    // Compares against the first demo hit's derived hash. An empty hash returns early.
    if (fileHash.empty() || FakeHitsFor(kDemoKeyword).front().fileHash != fileHash) {
        return {};
    }
    // Raw text with quotes, a backslash and CR LF; PlayDataReplyBody escapes it for the JSON.
    return "[ti:晴空]\r\n[ar:林夏]\r\n[00:00.00]晴空 (lyrics of the play data)\r\n"
           "[00:01.50]第二行 \"quoted\" a\\b\r\n";
}

const FakeHit* FakeHitWithHash(std::string_view fileHash) {
    return FindHit(
        [&](const FakeHit& hit) { return !fileHash.empty() && hit.fileHash == fileHash; });
}

const FakeHit* FakeHitWithId(std::string_view id) {
    return FindHit([&](const FakeHit& hit) { return !id.empty() && hit.id == id; });
}

bool IsOrdinaryHash(std::string_view fileHash) {
    // Known to the catalogue and in no refusal or fallback set. kLocalFileHash and
    // kRedirectToFileHash count as ordinary here.
    return FakeHitWithHash(fileHash) != nullptr && !IsFallbackOnlyHash(fileHash) &&
           fileHash != kRefusedHash && fileHash != kNoDataHash && fileHash != kEmptyAddressHash;
}

}  // namespace melvora::testing
