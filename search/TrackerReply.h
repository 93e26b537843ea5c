#pragma once

#include <string_view>

#include "text/Text.h"

namespace melvora {

// Reads a reply of the tracker (the body bytes as received, UTF-8 JSON) and returns its play
// address as GBK text: `url` when `status` is the integer 1, where `url` is a string or an array
// whose first entry is taken. Empty for a refusal (a wrong key, a song not served), an address
// that is not http or https, and a reply that cannot be read (not JSON, cut off, wrong types,
// too large).
Text ParseTrackerReply(std::string_view body);

}  // namespace melvora
