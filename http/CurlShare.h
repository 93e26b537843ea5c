#pragma once

// Include only from .cpp files of http/: it names curl types (through Curl.h).

#include <map>
#include <mutex>
#include <set>

#include "http/Curl.h"

namespace melvora::curl {

// The sockets of every transfer in the process. A connection outlives the transfer that opened
// it once it sits in the shared cache, and curl later closes it through the callback it was
// opened with; so the callbacks and their data must live as long as the process, not as long as
// one transfer. Each socket is tagged with the transfer using it, so a cancellation can shut
// down exactly that transfer's sockets from another thread. Shutting down and closing happen
// under one lock, so a descriptor is never shut down after its number has been reused.
class SocketRegistry {
public:
    // Opens a socket for `user` (close-on-exec), or none once `user` has been shut down.
    curl_socket_t Open(const void* user, const curl_sockaddr& address);
    // `user` sends its request over the connection whose local end is `localPort`: a new one it
    // opened itself or a cached one it reuses.
    void Claim(const void* user, int localPort);
    // Shuts down `user`'s sockets, and every socket it would open later, until Release.
    void ShutDown(const void* user);
    // `user`'s transfer has ended: its sockets go back to nobody (the idle cache).
    void Release(const void* user);
    int Close(curl_socket_t socket);

    // curl's callbacks, with the registry as their data.
    static curl_socket_t OnOpenSocket(void* user, curlsocktype purpose, curl_sockaddr* address);
    static int OnCloseSocket(void* registry, curl_socket_t socket);

private:
    std::mutex m_mutex;
    std::map<curl_socket_t, const void*> m_users;
    std::set<const void*> m_shutDown;
};

// What every transfer of the process shares: name lookups, open connections and TLS sessions,
// so a search's requests to one host go over one connection. Cookies are never shared: each
// request carries exactly the cookies its caller hands in.
struct ProcessShare {
    // Null when curl could not make the share; transfers then work alone.
    CURLSH* share = nullptr;
    SocketRegistry& sockets;
};

// The process's share, made on first use. Its connections are closed when the process exits.
ProcessShare SharedState();

}  // namespace melvora::curl
