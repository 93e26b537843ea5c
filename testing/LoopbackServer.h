#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/LoopbackMessages.h"
#include "text/FileDescriptor.h"

namespace melvora::testing {

// A scripted HTTP/1.1 server on 127.0.0.1, for tests. It records every request and answers with
// the scripted replies first, in order, then with the handler, then with a 404. Each connection
// is served on its own thread, requests on one connection one after the other (keep-alive); the
// thread of a closed connection is joined when the next one is accepted, so a client that opens
// thousands of connections one after the other leaves no thousands of threads behind.
// Destruction stops the server, also while clients are connected or replies are waiting.
class LoopbackServer {
public:
    // Called on the server's threads, one call at a time, as soon as a request has arrived
    // (before the reply's delay).
    using Handler = std::function<Reply(const RecordedRequest&)>;

    LoopbackServer();
    // Listens on `port` (0: an ephemeral one); IsListening tells whether that worked.
    explicit LoopbackServer(Handler handler, uint16_t port = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    [[nodiscard]] bool IsListening() const { return m_listenFd.IsOpen(); }
    [[nodiscard]] uint16_t Port() const { return m_port; }
    // "127.0.0.1:<port>".
    [[nodiscard]] std::string HostPort() const;
    // "http://127.0.0.1:<port>" followed by `pathAndQuery`.
    [[nodiscard]] std::string Url(std::string_view pathAndQuery = "/") const;

    void Enqueue(Reply reply);
    void SetHandler(Handler handler);

    [[nodiscard]] std::vector<RecordedRequest> Requests() const;
    [[nodiscard]] std::size_t RequestCount() const;
    // Forgets the requests recorded so far; RequestCount and WaitForRequests count afresh.
    void ClearRequests();
    [[nodiscard]] int ConnectionCount() const;
    // True once `count` requests have arrived; false when `timeout` passes first.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Replies handed to the network so far; a cut reply counts once its last byte is out.
    [[nodiscard]] std::size_t RepliesSent() const;
    // True once RepliesSent reaches `count`; false when `timeout` passes first.
    bool WaitForRepliesSent(std::size_t count, std::chrono::milliseconds timeout) const;

    // Closes the listening socket and every connection and joins every thread. Idempotent.
    void Stop();

private:
    void AcceptLoop();
    void JoinFinishedConnections();
    void Serve(FileDescriptor socket, int connection);
    Reply NextReply(const RecordedRequest& request);
    bool SendBody(int fd, std::string_view body, const Reply& reply) const;
    bool Stopping() const;

    FileDescriptor m_listenFd;
    // Written once on stop and never drained, so every wait of every thread wakes up for good.
    FileDescriptor m_wakeReadFd;
    FileDescriptor m_wakeWriteFd;
    uint16_t m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_progress;
    bool m_stopping = false;
    std::deque<Reply> m_scripted;
    std::vector<RecordedRequest> m_requests;
    std::size_t m_repliesSent = 0;
    std::map<int, int> m_openConnections;  // connection number -> socket
    int m_connectionCount = 0;
    std::map<int, std::thread> m_connectionThreads;  // connection number -> its thread
    // Connections whose thread has finished and waits to be joined.
    std::vector<int> m_finishedConnections;

    std::mutex m_handlerMutex;
    Handler m_handler;

    std::thread m_acceptThread;
};

}  // namespace melvora::testing
