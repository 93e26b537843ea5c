#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace melvora {

// Decodes Base64 in the standard alphabet (A-Z, a-z, 0-9, '+', '/') with '=' padding. CR, LF,
// space and tab are skipped wherever they stand, since encoders wrap long output. Empty when the
// input holds any other character, when the rest is not a whole number of four-character groups,
// or when '=' stands anywhere but as one or two characters at the very end. The unused low bits
// of a padded last group are not checked.
std::optional<std::string> Base64Decode(std::string_view encoded);

}  // namespace melvora
