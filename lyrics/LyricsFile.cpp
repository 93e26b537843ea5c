#include "lyrics/LyricsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "text/FileDescriptor.h"

namespace melvora {

namespace {

// Writes all of `bytes`, retrying short writes and writes interrupted by a signal.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    // O_NOFOLLOW: a link planted under the temporary name must not redirect the write.
    const FileDescriptor file(
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file.IsOpen()) {
        return false;
    }
    // Flushed before the rename, so that a crash cannot leave a renamed but empty file.
    return WriteAll(file.Get(), bytes) && fsync(file.Get()) == 0;
}

}  // namespace

bool WriteLyricsFile(const std::filesystem::path& lrcPath, std::string_view utf8Text) {
    const std::string finalPath = lrcPath.string();
    const std::string temporaryPath = finalPath + ".tmp";
    if (WriteWholeFile(temporaryPath, utf8Text) &&
        std::rename(temporaryPath.c_str(), finalPath.c_str()) == 0) {
        return true;
    }
    unlink(temporaryPath.c_str());
    return false;
}

}  // namespace melvora
