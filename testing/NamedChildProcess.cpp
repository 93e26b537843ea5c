#include "testing/NamedChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "text/FileDescriptor.h"

namespace melvora::testing {

namespace {

// The descriptor on which the helper reports that it has renamed itself (see NamedChildMain).
constexpr int kReadyDescriptor = 3;

// Reads until end of file; false on a read error.
bool ReadToEnd(int fd, std::string& content) {
    char buffer[64];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return count == 0;
        }
        content.append(buffer, static_cast<size_t>(count));
    }
}

std::string Argv0Of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    return cmdline.substr(0, cmdline.find('\0'));
}

}  // namespace

std::string NamedChildProcess::ProgramPath() {
    return MELVORA_NAMED_CHILD;
}

NamedChildProcess NamedChildProcess::WithComm(const std::string& comm) {
    NamedChildProcess child;
    // Everything the child needs is made before fork: after it, only async-signal-safe calls.
    std::string program = ProgramPath();
    std::string name = comm;
    char* argv[] = {program.data(), name.data(), nullptr};
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return child;
    }
    const FileDescriptor readEnd(ready[0]);
    FileDescriptor writeEnd(ready[1]);
    child.m_pid = fork();
    if (child.m_pid == 0) {
        // dup2 clears close-on-exec on the copy; a descriptor that already is the one wanted
        // keeps its flag and must lose it by hand.
        if (ready[1] == kReadyDescriptor) {
            fcntl(kReadyDescriptor, F_SETFD, 0);
        } else {
            dup2(ready[1], kReadyDescriptor);
        }
        execv(argv[0], argv);
        _exit(127);
    }
    writeEnd = FileDescriptor();
    // The helper writes once it has renamed itself and holds the pipe open while it waits; a
    // helper that could not start or rename itself closes it without a word.
    char byte = 0;
    while (read(readEnd.Get(), &byte, 1) < 0 && errno == EINTR) {
    }
    return child;
}

NamedChildProcess NamedChildProcess::SleepingAs(std::string argv0) {
    NamedChildProcess child;
    std::string seconds = "60";
    char* argv[] = {argv0.data(), seconds.data(), nullptr};
    int failure[2];
    if (pipe2(failure, O_CLOEXEC) != 0) {
        return child;
    }
    const FileDescriptor readEnd(failure[0]);
    FileDescriptor writeEnd(failure[1]);
    child.m_pid = fork();
    if (child.m_pid == 0) {
        execv("/bin/sleep", argv);
        const int error = errno;
        (void)!write(failure[1], &error, sizeof error);
        _exit(127);
    }
    writeEnd = FileDescriptor();
    // The pipe closes on exec, or carries the reason exec failed.
    std::string reason;
    if (!ReadToEnd(readEnd.Get(), reason) || !reason.empty()) {
        return child;
    }
    // The new command line is laid out a moment after the point of no return of exec; wait
    // until /proc shows it. The limit only keeps a broken exec from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Argv0Of(child.m_pid) != argv0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return child;
}

NamedChildProcess::NamedChildProcess(NamedChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)) {}

NamedChildProcess::~NamedChildProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

}  // namespace melvora::testing
