#pragma once

#include <string>
#include <string_view>

namespace melvora {

// The MD5 digest of `bytes` (RFC 1321) as 32 lower-case hex digits. MD5 is no protection against
// anyone; it serves only where a service asks for a key made with it.
std::string Md5Hex(std::string_view bytes);

}  // namespace melvora
