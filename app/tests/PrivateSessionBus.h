#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "testing/x11/ChildProcess.h"

namespace melvora::testing {

// A D-Bus session bus of the test's own: dbus-daemon with the system's session configuration
// (so it starts the services a desktop session would on demand, such as the accessibility
// bus), listening on a socket in a scratch folder. It ends with this object.
class PrivateSessionBus {
public:
    // Null when dbus-daemon is missing or does not accept connections within a few seconds.
    static std::unique_ptr<PrivateSessionBus> Start();

    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The value for DBUS_SESSION_BUS_ADDRESS.
    [[nodiscard]] const std::string& Address() const { return m_address; }
    // The XDG_RUNTIME_DIR of the bus and of what it starts, a folder of its own.
    [[nodiscard]] const std::filesystem::path& RuntimeFolder() const { return m_folder; }

private:
    PrivateSessionBus() = default;

    std::filesystem::path m_folder;
    std::string m_address;
    std::unique_ptr<ChildProcess> m_daemon;
};

}  // namespace melvora::testing
