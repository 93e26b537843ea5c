#include "app/tests/PrivateSessionBus.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <system_error>

#include "testing/Eventually.h"

namespace melvora::testing {

namespace {

// True once something accepts connections on the socket at `path`.
bool Accepts(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

}  // namespace

std::unique_ptr<PrivateSessionBus> PrivateSessionBus::Start() {
    static std::atomic<int> started{0};
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus());
    bus->m_folder = std::filesystem::temp_directory_path() /
                    ("melvora-bus-" + std::to_string(getpid()) + "-" + std::to_string(++started));
    std::error_code error;
    std::filesystem::create_directories(bus->m_folder, error);
    // As a runtime folder must be: the owner's alone.
    std::filesystem::permissions(bus->m_folder, std::filesystem::perms::owner_all, error);
    if (error) {
        return nullptr;
    }
    const std::filesystem::path socket = bus->m_folder / "bus";
    bus->m_address = "unix:path=" + socket.string();
    bus->m_daemon = ChildProcess::Start({
        .arguments = {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                      "--address=" + bus->m_address},
        // The services it starts keep their sockets there (the accessibility bus's among them),
        // not in a folder that every test and the user's own session share.
        .environment = {{"XDG_RUNTIME_DIR", bus->m_folder.string()}},
        .silent = true,
    });
    if (!bus->m_daemon || !Eventually([&] { return Accepts(socket); })) {
        return nullptr;
    }
    return bus;
}

PrivateSessionBus::~PrivateSessionBus() {
    // The services it started on demand leave when their bus goes.
    m_daemon.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

}  // namespace melvora::testing
