/*
 * Builds the one curl share of the process and the socket registry that every transfer opens and
 * closes its sockets through. SharedState makes a single static Shared on first call; its
 * constructor starts curl, makes the share, installs lock callbacks that pick one mutex per kind
 * of shared data, and shares name lookups, connections and TLS sessions, dropping the share if any
 * setting fails. The registry tags each socket with an opaque user pointer: Open records it, Claim
 * hands an unowned socket to a user by its local port, ShutDown and Release set and clear a user's
 * shut-down state, and Close forgets the socket, all under one mutex.
 */
#include "http/CurlShare.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstddef>

namespace melvora::curl {

namespace {

// The local port of a connected socket; -1 when it has none.
int LocalPortOf(curl_socket_t socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    // Only IPv4 and IPv6 addresses carry a port here; any other family, or a failed getsockname,
    // gives -1, which no Claim port can match.
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    }
    return -1;
}

// The share and the socket registry its connections close through. The registry is declared
// first, so it is still there while the share's cleanup closes the cached connections.
class Shared {
public:
    Shared() {
        if (!EnsureGlobalInit()) {
            return;
        }
        m_share = curl_share_init();
        if (m_share == nullptr) {
            return;
        }
        // The chain stops at the first setopt that fails; USERDATA is this object, which curl
        // hands back to Lock and Unlock so they reach the mutexes.
        const bool ready =
            curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &Lock) == CURLSHE_OK &&
            curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &Unlock) == CURLSHE_OK &&
            curl_share_setopt(m_share, CURLSHOPT_USERDATA, this) == CURLSHE_OK &&
            curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
            curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) == CURLSHE_OK &&
            curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
        // On any failure the share is dropped and Share() answers null, so transfers run without
        // one.
        if (!ready) {
            curl_share_cleanup(m_share);
            m_share = nullptr;
        }
    }
    ~Shared() {
        if (m_share != nullptr) {
            curl_share_cleanup(m_share);
        }
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    [[nodiscard]] CURLSH* Share() const { return m_share; }
    SocketRegistry& Sockets() { return m_sockets; }

private:
    static void Lock(CURL* /*easy*/, curl_lock_data data, curl_lock_access /*access*/, void* self) {
        static_cast<Shared*>(self)->MutexFor(data).lock();
    }
    static void Unlock(CURL* /*easy*/, curl_lock_data data, void* self) {
        static_cast<Shared*>(self)->MutexFor(data).unlock();
    }
    std::mutex& MutexFor(curl_lock_data data) {
        const auto index = static_cast<std::size_t>(data);
        // A lock kind outside the array falls back to the first mutex instead of indexing past the
        // end.
        return index < m_locks.size() ? m_locks[index] : m_locks[0];
    }

    SocketRegistry m_sockets;
    // One lock per kind of shared data, indexed by curl_lock_data.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    CURLSH* m_share = nullptr;
};

}  // namespace

curl_socket_t SocketRegistry::Open(const void* user, const curl_sockaddr& address) {
    const std::lock_guard lock(m_mutex);
    // A user already shut down gets CURL_SOCKET_BAD, so curl cannot open a fresh connection for a
    // cancelled transfer.
    if (m_shutDown.contains(user)) {
        return CURL_SOCKET_BAD;
    }
    const curl_socket_t socket =
        ::socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
    if (socket != CURL_SOCKET_BAD) {
        m_users[socket] = user;
    }
    return socket;
}

void SocketRegistry::Claim(const void* user, int localPort) {
    const std::lock_guard lock(m_mutex);
    for (auto& [socket, owner] : m_users) {
        // Only sockets without an owner are taken, so a connection another transfer is using is
        // never claimed; a claim arriving after ShutDown shuts the socket at once.
        if (owner == nullptr && LocalPortOf(socket) == localPort) {
            owner = user;
            if (m_shutDown.contains(user)) {
                ::shutdown(socket, SHUT_RDWR);
            }
        }
    }
}

void SocketRegistry::ShutDown(const void* user) {
    const std::lock_guard lock(m_mutex);
    // The user is recorded before its current sockets are shut, so any later Open for it fails
    // too.
    m_shutDown.insert(user);
    for (const auto& [socket, owner] : m_users) {
        if (owner == user) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
}

void SocketRegistry::Release(const void* user) {
    const std::lock_guard lock(m_mutex);
    m_shutDown.erase(user);
    for (auto& [socket, owner] : m_users) {
        if (owner == user) {
            owner = nullptr;
        }
    }
}

int SocketRegistry::Close(curl_socket_t socket) {
    const std::lock_guard lock(m_mutex);
    // Forgetting the socket and closing it under the same lock keeps ShutDown from ever reaching a
    // number close has freed.
    m_users.erase(socket);
    return ::close(socket);
}

curl_socket_t SocketRegistry::OnOpenSocket(void* user, curlsocktype /*purpose*/,
                                           curl_sockaddr* address) {
    // The data pointer curl passes here is the transfer's tag, so the registry is found through
    // SharedState rather than through it.
    return SharedState().sockets.Open(user, *address);
}

int SocketRegistry::OnCloseSocket(void* registry, curl_socket_t socket) {
    return static_cast<SocketRegistry*>(registry)->Close(socket);
}

ProcessShare SharedState() {
    // A function-local static: built once, on the first call from any thread, and kept until the
    // process exits.
    static Shared shared;
    return {.share = shared.Share(), .sockets = shared.Sockets()};
}

}  // namespace melvora::curl
