#pragma once

#include <string_view>

#include "lyrics/LyricsReplies.h"
#include "text/Text.h"

namespace melvora {

// The lyrics service's URLs on `host` (host[:port], plain http). Every value is sent as UTF-8
// and percent-encoded, everything but A-Z, a-z, 0-9, '-', '.', '_' and '~' as %XX in upper
// case, so that no value can end its parameter or add another. The result is ASCII.

// The search for lyrics of the song `songName` whose file hash is `fileHash`.
Text LyricsSearchUrl(std::string_view host, const Text& songName, const Text& fileHash);

// The download of a candidate's lyrics as UTF-8 LRC.
Text LyricsDownloadUrl(std::string_view host, const LyricsCandidate& candidate);

}  // namespace melvora
