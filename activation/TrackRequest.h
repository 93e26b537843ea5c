#pragma once

#include <string>

#include "text/Text.h"

namespace melvora::activation {

// The listed song the user activated, as its row read when it was activated.
struct TrackRequest {
    Text songName;
    // Empty when the play data gave none.
    Text playAddress;
    Text fileHash;
    Text id;
    // The lyrics that came with the play data (UTF-8); empty when none did.
    std::string lyrics;
};

}  // namespace melvora::activation
