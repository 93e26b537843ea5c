#pragma once

#include <filesystem>
#include <string_view>

namespace melvora {

// Writes `utf8Text` to `lrcPath` so that the file is either the old one or the whole new one:
// the text goes to `lrcPath` + ".tmp" in the same folder, is flushed to disk, and is then
// renamed over whatever `lrcPath` held. On any failure the temporary file is removed, the old
// file stays as it was, and the result is false.
bool WriteLyricsFile(const std::filesystem::path& lrcPath, std::string_view utf8Text);

}  // namespace melvora
