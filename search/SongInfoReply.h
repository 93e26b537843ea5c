#pragma once

#include <string_view>

#include "text/Text.h"

namespace melvora {

enum class SongInfoOutcome {
    // `address` holds an http or https address of the song.
    Found,
    // The service will not serve the song, refused the request, or sent a reply that could not
    // be read (not JSON, cut off, wrong types, too large).
    None,
    // errcode 1002: asked too often; worth asking once more after a pause.
    TooFrequent,
};

struct SongInfoResult {
    SongInfoOutcome outcome = SongInfoOutcome::None;
    // GBK, like every text of the program; the reply's UTF-8 and its escapes decoded.
    Text address;
};

// Reads a reply of the mobile song info (the body bytes as received, UTF-8 JSON). A success has
// `status` 1 and `errcode` 0 (integers); its address is `url`, or when that is empty or no http
// or https address, the first entry of `backup_url`. A `url` that is neither a string nor null,
// or a `backup_url` that is neither an array nor null, makes the reply unreadable.
SongInfoResult ParseSongInfoReply(std::string_view body);

}  // namespace melvora
