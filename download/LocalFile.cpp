/*
 * Writes a download's body to a POSIX file descriptor through a 128 KiB buffer. A file is opened
 * either empty or keeping a given number of leading bytes, and positioned at its end. Write
 * gathers small pieces in the buffer and sends pieces of a buffer's size or more straight through.
 * Once a write fails the failure sticks until the file is closed or reopened. SyncAndClose reports
 * every failure, while Close, run by the destructor and by each open, discards them.
 */
#include "download/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace melvora::download {

namespace {
constexpr mode_t kNewFileMode = 0644;
constexpr std::size_t kWriteBufferBytes = std::size_t{128} * 1024;
}  // namespace

LocalFile::~LocalFile() {
    Close();
}

bool LocalFile::OpenEmpty(const std::filesystem::path& path) {
    Close();
    // O_TRUNC empties an existing file; O_CLOEXEC keeps the descriptor out of child processes.
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    return m_fd >= 0;
}

bool LocalFile::OpenKeeping(const std::filesystem::path& path, int64_t keepBytes) {
    Close();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (m_fd < 0) {
        return false;
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        Close();
        return false;
    }
    // Truncates only a longer file. Keeping 13000 bytes cuts a 30000-byte file to 13000, but a
    // 5000-byte file stays as it is and is appended to from byte 5000.
    if (status.st_size > keepBytes && ::ftruncate(m_fd, static_cast<off_t>(keepBytes)) != 0) {
        Close();
        return false;
    }
    // Later writes go after the kept bytes.
    if (::lseek(m_fd, 0, SEEK_END) < 0) {
        Close();
        return false;
    }
    return true;
}

bool LocalFile::Write(std::string_view bytes) {
    if (m_failed) {
        return false;
    }
    // A piece that would overflow the buffer first flushes what is gathered, so the bytes reach
    // the file in order.
    if (m_buffer.size() + bytes.size() > kWriteBufferBytes && !Flush()) {
        return false;
    }
    if (bytes.size() >= kWriteBufferBytes) {
        m_failed = !WriteOut(bytes);
        return !m_failed;
    }
    if (m_buffer.capacity() < kWriteBufferBytes) {
        m_buffer.reserve(kWriteBufferBytes);
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    return true;
}

bool LocalFile::Flush() {
    if (!m_failed && !m_buffer.empty()) {
        m_failed = !WriteOut(std::string_view(m_buffer.data(), m_buffer.size()));
    }
    // Cleared even after a failure; the unwritten bytes are dropped.
    m_buffer.clear();
    return !m_failed;
}

bool LocalFile::WriteOut(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        // An interrupted write is retried; a zero-byte write counts as failure so the loop cannot
        // spin.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool LocalFile::SyncAndClose() {
    const bool flushed = Flush();
    // Each step runs even when an earlier one failed, so the descriptor is always closed.
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    // Reset so the object can be opened again.
    m_failed = false;
    return flushed && synced && closed;
}

void LocalFile::Close() {
    if (m_fd >= 0) {
        Flush();
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    m_failed = false;
}

int64_t FileSizeOrZero(const std::filesystem::path& path) {
    struct stat status {};
    // Any stat failure, such as a missing file, reads as size 0.
    if (::stat(path.c_str(), &status) != 0) {
        return 0;
    }
    return static_cast<int64_t>(status.st_size);
}

}  // namespace melvora::download
