/*
 * Runs the loopback server: an accept thread starts one thread per connection, and each runs
 * Serve. Serve reads whole requests, records them under m_mutex and gets a reply from NextReply.
 * It then writes the reply, applying the Reply's delay, cut and trickle options. Every blocking
 * wait polls its socket together with the read end of a wake pipe, and Stop writes one byte there
 * that is never read, so every current and later wait reports Stopped. A finished connection
 * thread puts its number in m_finishedConnections, and the accept loop joins it on the next
 * accept, or Stop joins it.
 */
#include "testing/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

namespace melvora::testing {

namespace {

constexpr std::string_view kEndOfHead = "\r\n\r\n";
constexpr std::size_t kReadChunk = 64 * 1024;

// What one wait on a socket ended with.
enum class Wakeup { Ready, Stopped, TimedOut };

// Waits until `fd` is readable (or, with `forWriting`, writable), the server stops, or
// `timeoutMs` (-1: never) passes.
Wakeup WaitFor(int fd, int wakeFd, int timeoutMs, bool forWriting = false) {
    std::array<pollfd, 2> fds = {
        {{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0}, {wakeFd, POLLIN, 0}}};
    // With a negative fd only the wake pipe is polled, which makes this an interruptible sleep of
    // timeoutMs, used for delays and trickle pauses.
    const int count = fd >= 0 ? 2 : 1;
    pollfd* first = fd >= 0 ? fds.data() : &fds[1];
    while (true) {
        const int ready = poll(first, static_cast<nfds_t>(count), timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            // A poll failure other than EINTR is treated like a stop, so callers give up.
            return ready == 0 ? Wakeup::TimedOut : Wakeup::Stopped;
        }
        // The wake pipe is checked first: once stopped, a ready socket is ignored. When fd is
        // negative, fds[1] is the polled entry, so its revents is still set.
        if (fds[1].revents != 0) {
            return Wakeup::Stopped;
        }
        return Wakeup::Ready;
    }
}

// Sends every byte unless the peer goes away or the server stops.
bool SendAll(int fd, int wakeFd, std::string_view bytes) {
    while (!bytes.empty()) {
        if (WaitFor(fd, wakeFd, -1, true) != Wakeup::Ready) {
            return false;
        }
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; MSG_DONTWAIT makes a send that
        // became unready fail with EAGAIN and poll again, instead of blocking past a stop.
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
                continue;
            }
            return false;
        }
        // Partial sends are expected; the rest goes out on the next round.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Reads and drops whatever arrives until the peer closes or the server stops.
void DrainUntilClosed(int fd, int wakeFd) {
    std::array<char, 4096> sink{};
    while (WaitFor(fd, wakeFd, -1) == Wakeup::Ready) {
        const ssize_t got = recv(fd, sink.data(), sink.size(), 0);
        // A zero read means the peer closed; any error other than EINTR also ends the drain.
        if (got == 0 || (got < 0 && errno != EINTR)) {
            return;
        }
    }
}

// A listening socket on 127.0.0.1:`port` (0: an ephemeral port); not open when that fails.
FileDescriptor Listen(uint16_t port) {
    FileDescriptor fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.IsOpen()) {
        return fd;
    }
    // A server may listen on the port of one that stopped just before, whose connections
    // linger in TIME_WAIT; the kernel allows that only when both sockets ask for it.
    const int yes = 1;
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd.Get(), 64) != 0) {
        return {};
    }
    return fd;
}

uint16_t PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Port 0 signals failure, which the constructor treats as not listening.
        return 0;
    }
    return ntohs(address.sin_port);
}

}  // namespace

LoopbackServer::LoopbackServer() : LoopbackServer(Handler()) {}

// If the pipe or the listening socket cannot be made, no thread starts, IsListening is false, and
// Stop finds nothing to join.
LoopbackServer::LoopbackServer(Handler handler, uint16_t port) : m_handler(std::move(handler)) {
    std::array<int, 2> wake{};
    if (pipe2(wake.data(), O_CLOEXEC) != 0) {
        return;
    }
    m_wakeReadFd = FileDescriptor(wake[0]);
    m_wakeWriteFd = FileDescriptor(wake[1]);

    FileDescriptor listening = Listen(port);
    // With port 0 the kernel chooses the port, read back here so HostPort and Url name the real
    // one.
    m_port = listening.IsOpen() ? PortOf(listening.Get()) : 0;
    if (m_port == 0) {
        return;
    }
    m_listenFd = std::move(listening);
    // The thread starts only after every member AcceptLoop reads has been set.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

std::string LoopbackServer::HostPort() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string LoopbackServer::Url(std::string_view pathAndQuery) const {
    return "http://" + HostPort() + std::string(pathAndQuery);
}

void LoopbackServer::Enqueue(Reply reply) {
    const std::lock_guard lock(m_mutex);
    m_scripted.push_back(std::move(reply));
}

void LoopbackServer::SetHandler(Handler handler) {
    const std::lock_guard lock(m_handlerMutex);
    m_handler = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackServer::RequestCount() const {
    const std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void LoopbackServer::ClearRequests() {
    const std::lock_guard lock(m_mutex);
    m_requests.clear();
}

int LoopbackServer::ConnectionCount() const {
    const std::lock_guard lock(m_mutex);
    return m_connectionCount;
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    // wait_for with a predicate returns the predicate's final value; Serve notifies m_progress
    // after each recorded request and each sent reply.
    return m_progress.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

std::size_t LoopbackServer::RepliesSent() const {
    const std::lock_guard lock(m_mutex);
    return m_repliesSent;
}

bool LoopbackServer::WaitForRepliesSent(std::size_t count,
                                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_progress.wait_for(lock, timeout, [&] { return m_repliesSent >= count; });
}

// Order matters: mark stopping and shut sockets under the lock, wake every poll, and join the
// accept thread so no new connection thread appears. Then take and join the connection threads,
// and close the listening socket last, when nothing polls it any more.
void LoopbackServer::Stop() {
    std::map<int, std::thread> connectionThreads;
    {
        const std::lock_guard lock(m_mutex);
        // A second call, such as the destructor after an explicit Stop, returns here.
        if (m_stopping) {
            return;
        }
        m_stopping = true;
        // Unblocks a reply stuck in a send to a client that no longer reads.
        for (const auto& [connection, fd] : m_openConnections) {
            // shutdown rather than close: the descriptor still belongs to its Serve thread, which
            // closes it.
            shutdown(fd, SHUT_RDWR);
        }
    }
    if (m_wakeWriteFd.IsOpen()) {
        const char byte = 1;
        // The byte stays in the pipe so the wake end remains readable for every wait; the write
        // result is not needed.
        [[maybe_unused]] const ssize_t written = write(m_wakeWriteFd.Get(), &byte, 1);
    }
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    {
        // No thread is added any more: the accept loop has ended.
        const std::lock_guard lock(m_mutex);
        connectionThreads.swap(m_connectionThreads);
        // Every finished number refers to a thread now in connectionThreads, all of which are
        // joined below.
        m_finishedConnections.clear();
    }
    for (auto& [connection, thread] : connectionThreads) {
        thread.join();
    }
    m_listenFd = FileDescriptor();
}

bool LoopbackServer::Stopping() const {
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

void LoopbackServer::AcceptLoop() {
    while (WaitFor(m_listenFd.Get(), m_wakeReadFd.Get(), -1) == Wakeup::Ready) {
        // A failed accept, for example of a client that already left, is skipped and the loop
        // waits again.
        FileDescriptor socket(accept4(m_listenFd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!socket.IsOpen()) {
            continue;
        }
        // Called before taking m_mutex, because it locks m_mutex itself and the mutex is not
        // recursive.
        JoinFinishedConnections();
        const std::lock_guard lock(m_mutex);
        // A connection accepted after Stop began is dropped without a thread.
        if (m_stopping) {
            return;
        }
        // A reply goes out in two writes (head, body); without this the second one would wait for
        // the client's delayed acknowledgement.
        const int noDelay = 1;
        setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        // Numbers start at 0 and are never reused; they key both maps and become
        // RecordedRequest::connection.
        const int connection = m_connectionCount++;
        // Registered before the thread starts, so Stop can shut this socket down even before Serve
        // runs.
        m_openConnections[connection] = socket.Get();
        m_connectionThreads.emplace(
            connection, std::thread([this, connection, owned = std::move(socket)]() mutable {
                Serve(std::move(owned), connection);
            }));
    }
}

void LoopbackServer::JoinFinishedConnections() {
    std::vector<std::thread> finished;
    {
        const std::lock_guard lock(m_mutex);
        for (const int connection : m_finishedConnections) {
            const auto found = m_connectionThreads.find(connection);
            if (found != m_connectionThreads.end()) {
                // Threads are moved out under the lock and joined outside it, since a finishing
                // thread may still hold m_mutex right after its final push_back.
                finished.push_back(std::move(found->second));
                m_connectionThreads.erase(found);
            }
        }
        m_finishedConnections.clear();
    }
    // Each of these has left Serve already; joining only waits for it to end.
    for (std::thread& thread : finished) {
        thread.join();
    }
}

Reply LoopbackServer::NextReply(const RecordedRequest& request) {
    {
        const std::lock_guard lock(m_mutex);
        // Scripted replies answer first, one per request, in Enqueue order, whatever the request
        // is.
        if (!m_scripted.empty()) {
            Reply reply = std::move(m_scripted.front());
            m_scripted.pop_front();
            return reply;
        }
    }
    // m_handlerMutex serialises handler calls across connections and against SetHandler, and is
    // taken only after m_mutex is released, so a slow handler does not block recording.
    const std::lock_guard lock(m_handlerMutex);
    if (m_handler) {
        return m_handler(request);
    }
    Reply notFound = Reply::Ok("no scripted reply", "text/plain");
    notFound.status = 404;
    notFound.reason = "Not Found";
    return notFound;
}

bool LoopbackServer::SendBody(int fd, std::string_view body, const Reply& reply) const {
    if (reply.trickleBytes == 0) {
        return SendAll(fd, m_wakeReadFd.Get(), body);
    }
    // A 10-byte body with trickleBytes 4 goes out as 4, 4 and 2 bytes, with a pause before the
    // second and third pieces.
    for (std::size_t offset = 0; offset < body.size(); offset += reply.trickleBytes) {
        if (offset > 0 && reply.tricklePause.count() > 0 &&
            WaitFor(-1, m_wakeReadFd.Get(), static_cast<int>(reply.tricklePause.count())) ==
                Wakeup::Stopped) {
            return false;
        }
        if (!SendAll(fd, m_wakeReadFd.Get(), body.substr(offset, reply.trickleBytes))) {
            return false;
        }
    }
    return true;
}

void LoopbackServer::Serve(FileDescriptor socket, int connection) {
    const int wakeFd = m_wakeReadFd.Get();
    std::string received;
    int served = 0;
    bool open = true;
    while (open && !Stopping()) {
        // Gather one whole request: the head, then as many body bytes as it announces.
        std::size_t headEnd = received.find(kEndOfHead);
        std::optional<RecordedRequest> request;
        while (!request) {
            if (headEnd != std::string::npos) {
                RecordedRequest parsed =
                    RecordedRequest::FromHead(std::string_view(received).substr(0, headEnd));
                const std::size_t bodyStart = headEnd + kEndOfHead.size();
                // A missing or unparsable Content-Length means a body of 0 bytes.
                const std::size_t total = bodyStart + parsed.AnnouncedBodyLength();
                if (received.size() >= total) {
                    parsed.raw = received.substr(0, total);
                    parsed.body = received.substr(bodyStart, total - bodyStart);
                    parsed.connection = connection;
                    parsed.requestOnConnection = served++;
                    // Only this request's bytes are removed; any following bytes stay for the next
                    // round.
                    received.erase(0, total);
                    request = std::move(parsed);
                    break;
                }
            }
            // A stop, an error or the peer closing ends the connection, and a partly received
            // request is never recorded.
            if (WaitFor(socket.Get(), wakeFd, -1) != Wakeup::Ready) {
                open = false;
                break;
            }
            std::array<char, kReadChunk> chunk;
            const ssize_t got = recv(socket.Get(), chunk.data(), chunk.size(), 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                open = false;
                break;
            }
            received.append(chunk.data(), static_cast<std::size_t>(got));
            headEnd = received.find(kEndOfHead);
        }
        if (!request) {
            break;
        }
        {
            const std::lock_guard lock(m_mutex);
            // Recorded before the reply is chosen, so WaitForRequests also succeeds for silent or
            // delayed replies.
            m_requests.push_back(*request);
        }
        m_progress.notify_all();

        const Reply reply = NextReply(*request);
        if (reply.delay.count() > 0 &&
            WaitFor(-1, wakeFd, static_cast<int>(reply.delay.count())) == Wakeup::Stopped) {
            break;
        }
        if (reply.neverReply) {
            // Reading continues only so the client's close is noticed; then the connection ends.
            DrainUntilClosed(socket.Get(), wakeFd);
            break;
        }
        // A raw reply has no separate head: all its bytes are treated as the body, and a cut
        // counts from its blank line.
        const std::string head = reply.raw ? std::string() : reply.Head();
        const std::string_view body =
            reply.raw ? std::string_view(*reply.raw)
                      : (reply.sharedBody ? std::string_view(*reply.sharedBody) : reply.body);
        // For a raw reply the body is whatever follows its blank line.
        std::size_t bodyStart = 0;
        if (reply.raw) {
            const auto end = reply.raw->find(kEndOfHead);
            bodyStart = end == std::string::npos ? reply.raw->size() : end + kEndOfHead.size();
        }
        std::size_t bodyEnd = body.size();
        if (reply.cutAfterBodyBytes) {
            // A raw reply with a 20-byte head and cutAfterBodyBytes 5 sends 25 bytes; a structured
            // reply sends its head and 5 body bytes.
            bodyEnd = std::min(body.size(), bodyStart + *reply.cutAfterBodyBytes);
        }
        // A failed send ends the connection without counting the reply as sent.
        if (!SendAll(socket.Get(), wakeFd, head) ||
            !SendBody(socket.Get(), body.substr(0, bodyEnd), reply)) {
            break;
        }
        {
            const std::lock_guard lock(m_mutex);
            ++m_repliesSent;
        }
        m_progress.notify_all();
        // After a cut the connection always ends here; stallAfterCut only keeps it open and silent
        // until the client closes or the server stops.
        if (reply.cutAfterBodyBytes) {
            if (reply.stallAfterCut) {
                DrainUntilClosed(socket.Get(), wakeFd);
            }
            break;
        }
        // Otherwise the loop waits for the next request on the same connection (keep-alive).
        open = !reply.closeAfterReply && !request->AsksToClose();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_openConnections.erase(connection);
    }
    // Closed only once Stop can no longer shut it down: the number may be reused at once.
    socket = FileDescriptor();
    const std::lock_guard lock(m_mutex);
    // This is the last step; the accept loop or Stop joins this thread after it.
    m_finishedConnections.push_back(connection);
}

}  // namespace melvora::testing
