/*
 * Builds the lyrics service's search and download URLs by pasting each value, percent-encoded,
 * into a fixed query string. The song name and hash first pass through Utf8FromGbk, while a
 * candidate's id and access key are encoded as they stand.
 */
#include "lyrics/LyricsUrls.h"

#include <string>

#include "text/CodePage.h"

namespace melvora {

namespace {

bool IsUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// RFC 3986's percent-encoding of a query value; the space becomes %20, not '+'.
std::string PercentEncode(std::string_view utf8) {
    static constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string encoded;
    // Worst case: every byte becomes three characters, so 2 input bytes reserve 6.
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (IsUnreserved(c)) {
            encoded += c;
            continue;
        }
        // Unsigned, so bytes from 0x80 up index the table as 128 to 255 rather than as negatives.
        const auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        // High nibble first: byte 0xE6 gives 'E' then '6', so %E6.
        encoded += kHexDigits[byte >> 4];
        encoded += kHexDigits[byte & 0x0F];
    }
    return encoded;
}

std::string EncodeText(const Text& text) {
    return PercentEncode(Utf8FromGbk(text));
}

}  // namespace

Text LyricsSearchUrl(std::string_view host, const Text& songName, const Text& fileHash) {
    return Text("http://" + std::string(host) + "/search?ver=1&man=yes&client=pc&keyword=" +
                EncodeText(songName) + "&hash=" + EncodeText(fileHash) + "&timelength=0");
}

Text LyricsDownloadUrl(std::string_view host, const LyricsCandidate& candidate) {
    // No Utf8FromGbk here: the candidate's bytes are escaped unconverted.
    return Text("http://" + std::string(host) +
                "/download?ver=1&client=pc&id=" + PercentEncode(candidate.id) +
                "&accesskey=" + PercentEncode(candidate.accessKey) + "&fmt=lrc&charset=utf8");
}

}  // namespace melvora
