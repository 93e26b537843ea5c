#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace melvora {

// The lyrics service's best match for a song: what its download endpoint asks for.
struct LyricsCandidate {
    // Decimal, whether the service sent it as a string or as a number.
    std::string id;
    std::string accessKey;

    friend bool operator==(const LyricsCandidate&, const LyricsCandidate&) = default;
};

// Replies longer than this are refused unread: lyrics take a few KiB.
inline constexpr std::size_t kLargestLyricsReply = std::size_t{4} * 1024 * 1024;

// The first candidate of a search reply (UTF-8 JSON): `candidates[0].id`, a non-empty string or
// an integer, and `candidates[0].accesskey`, a non-empty string. Empty when the reply has no
// candidate, is not JSON, is cut short, has other types there, is over kLargestLyricsReply, or
// nests arrays and objects more than 16 deep.
std::optional<LyricsCandidate> ParseLyricsSearchReply(std::string_view reply);

// The LRC text of a download reply (UTF-8 JSON): its `content` string, Base64-decoded, which
// must be UTF-8. Empty for the same faults as above, and when `content` is missing, empty, not
// Base64 or not UTF-8 once decoded. The text is returned as the service gave it: see
// LyricsFileText.
std::optional<std::string> ParseLyricsDownloadReply(std::string_view reply);

// Lyrics as the .lrc file holds them: every CR LF and every lone CR becomes LF, the line end of
// this platform's text files, and a leading UTF-8 byte order mark is dropped, since the file is
// UTF-8 by definition and a mark would stick to its first tag. Both the download reply's text
// and the play data's `lyrics` (JSON-decoded, so with real CR LF) go through this. Applying it
// to its own result changes nothing.
std::string LyricsFileText(std::string_view lyrics);

}  // namespace melvora
