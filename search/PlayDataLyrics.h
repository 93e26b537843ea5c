#pragma once

#include <string>
#include <string_view>

namespace melvora {

// The lyrics a play-data reply carries in `data.lyrics` (UTF-8 LRC, its JSON escapes decoded, so
// "\r\n" is a real line break); empty when the reply has none or is not the JSON it should be.
std::string LyricsOfPlayData(std::string_view utf8Reply);

}  // namespace melvora
