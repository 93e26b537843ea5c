#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace melvora::testing {

// A child process that shows /proc a chosen comm (a renamed main thread) or a chosen argv[0]
// (sleep run under another name). Killed and reaped when the owner lets go of it.
//
// The test processes may run threads, so after fork the child only sets up its descriptors and
// execs: renaming the main thread is left to a helper program of its own (ProgramPath()).
class NamedChildProcess {
public:
    // The helper, started by this full path, with /proc showing `comm` (cut to 15 bytes, as the
    // kernel keeps it) once this returns.
    static NamedChildProcess WithComm(const std::string& comm);
    // /bin/sleep under `argv0`, which /proc shows as the command line once this returns.
    static NamedChildProcess SleepingAs(std::string argv0);

    // The helper program that WithComm starts.
    static std::string ProgramPath();

    NamedChildProcess(NamedChildProcess&& other) noexcept;
    NamedChildProcess& operator=(NamedChildProcess&&) = delete;
    NamedChildProcess(const NamedChildProcess&) = delete;
    NamedChildProcess& operator=(const NamedChildProcess&) = delete;
    ~NamedChildProcess();

    [[nodiscard]] uint32_t Pid() const { return static_cast<uint32_t>(m_pid); }

private:
    NamedChildProcess() = default;
    pid_t m_pid = -1;
};

}  // namespace melvora::testing
