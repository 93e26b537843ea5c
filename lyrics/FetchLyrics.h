#pragma once

#include <optional>
#include <string>

#include "text/Cancellation.h"
#include "text/Text.h"

namespace melvora {

// What the lyrics of one song are looked up by.
struct LyricsQuery {
    Text songName;
    Text fileHash;
    // host[:port] of the lyrics service, reached over plain http.
    std::string host;
    // Stops the lookup between and during its requests; a cancelled lookup finds nothing.
    const CancellationToken* cancellation = nullptr;
};

// Asks the lyrics service for the song's candidates, then downloads the first one's lyrics.
// Returns them as the .lrc file holds them (through LyricsFileText), or nothing when a request
// fails or is cancelled, a reply is not 200 or not understood, there is no candidate, or the
// lyrics are empty. Never throws, prints or writes anything.
std::optional<std::string> FetchLyrics(const LyricsQuery& query);

}  // namespace melvora
