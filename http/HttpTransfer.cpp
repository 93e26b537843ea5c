#include "http/HttpTransfer.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <vector>

#include "http/Curl.h"
#include "http/CurlFailure.h"
#include "http/CurlShare.h"

namespace melvora {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kAllowedProtocols = "http,https";

template <typename Value>
bool Set(CURL* easy, CURLoption option, Value value) {
    return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

// "HTTP/1.1 200 OK" gives 200; anything unreadable gives 0.
long StatusCodeOf(std::string_view statusLine) {
    const auto space = statusLine.find(' ');
    if (space == std::string_view::npos || statusLine.size() < space + 4) {
        return 0;
    }
    long code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (statusLine[i] < '0' || statusLine[i] > '9') {
            return 0;
        }
        code = code * 10 + (statusLine[i] - '0');
    }
    return code;
}

}  // namespace

struct HttpTransfer::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // The handle goes back for the thread's next transfer; curl_easy_reset drops every option
    // that points into this state before it is used again.
    ~State() { curl::ReturnEasyHandle(std::move(easy)); }

    curl::EasyHandle easy = curl::TakeEasyHandle();
    curl::HeaderList headerLines;

    // Watched while a transfer runs.
    const CancellationToken* cancellation = nullptr;
    std::optional<Clock::duration> idleLimit;
    bool followsRedirects = false;
    // Set when the reply streams to the caller instead of into the result.
    HeadRoutine onHead;
    BodyRoutine onBody;

    // What the running exchange has produced so far.
    TransferResult result;
    bool finalStatusSeen = false;
    bool cancelled = false;
    bool connected = false;
    bool endAfterHeaders = false;
    bool endedAfterHeaders = false;
    long headStatus = 0;
    bool headDelivered = false;
    bool stoppedByReceiver = false;
    Clock::time_point lastActivity;
    curl_off_t lastDownloaded = 0;
    curl_off_t lastUploaded = 0;

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto& state = *static_cast<State*>(self);
        if (state.onBody || state.onHead) {
            return state.StreamBody(std::string_view(data, size * count)) ? size * count : 0;
        }
        std::string& body = state.result.body;
        // No exception may cross curl's C frames: a body that does not fit in memory ends the
        // transfer as a broken-off read instead.
        try {
            if (body.empty()) {
                ReserveForAnnouncedLength(state.easy.get(), body);
            }
            body.append(data, size * count);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        state.lastActivity = Clock::now();
        return size * count;
    }

    bool StreamBody(std::string_view bytes) {
        if (!headDelivered && !DeliverHead()) {
            return false;
        }
        if (onBody && !onBody(bytes)) {
            stoppedByReceiver = true;
            return false;
        }
        lastActivity = Clock::now();
        return true;
    }

    // Hands the head received so far to the head routine, once per exchange.
    bool DeliverHead() {
        headDelivered = true;
        if (!onHead || onHead({.statusCode = headStatus, .headerText = result.headerText})) {
            return true;
        }
        stoppedByReceiver = true;
        return false;
    }

    // Interim replies, and redirects that the transfer follows itself, are not the reply the
    // caller waits for.
    [[nodiscard]] bool PassesOverHead() const {
        if (headStatus >= 100 && headStatus <= 199) {
            return true;
        }
        const ReceivedHead head{.statusCode = headStatus, .headerText = result.headerText};
        return followsRedirects && headStatus >= 300 && headStatus <= 399 &&
               head.LastValue("Location").has_value();
    }

    // Growing a large body step by step copies it over and over; the announced length saves
    // that, within reason, since the announcement is the server's word only.
    static void ReserveForAnnouncedLength(CURL* easy, std::string& body) {
        constexpr curl_off_t kLargestReservation = curl_off_t{256} * 1024 * 1024;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
            announced > 0) {
            body.reserve(static_cast<std::size_t>(std::min(announced, kLargestReservation)));
        }
    }

    static size_t OnHeaderLine(char* data, size_t size, size_t count, void* self) {
        auto& state = *static_cast<State*>(self);
        const std::string_view line(data, size * count);
        // Only the last reply's header text counts: a 100 Continue or a proxy's answer before it
        // must not leak into the final headers.
        if (line.starts_with("HTTP/")) {
            state.result.headerText.clear();
            const long code = StatusCodeOf(line);
            state.finalStatusSeen = code >= 200;
            state.headStatus = code;
        }
        try {
            state.result.headerText.append(line);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        state.lastActivity = Clock::now();
        if (state.endAfterHeaders && state.finalStatusSeen && (line == "\r\n" || line == "\n")) {
            state.endedAfterHeaders = true;
            return 0;
        }
        // Trailers behind a chunked body come after the head was handed over, and change nothing.
        if (state.onHead && !state.headDelivered && EndsHead(line) && !state.PassesOverHead() &&
            !state.DeliverHead()) {
            return 0;
        }
        return size * count;
    }

    static int OnConnected(void* self, char* /*remoteAddress*/, char* /*localAddress*/,
                           int /*remotePort*/, int localPort) {
        auto& state = *static_cast<State*>(self);
        // A reused connection was opened by an earlier transfer: from now on it is this one's,
        // for a cancellation to shut down.
        curl::SharedState().sockets.Claim(&state, localPort);
        state.connected = true;
        state.lastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    static int OnProgress(void* self, curl_off_t /*downloadTotal*/, curl_off_t downloaded,
                          curl_off_t /*uploadTotal*/, curl_off_t uploaded) {
        auto& state = *static_cast<State*>(self);
        if (state.cancellation != nullptr && state.cancellation->IsCancelled()) {
            state.cancelled = true;
            return 1;
        }
        const Clock::time_point now = Clock::now();
        if (downloaded != state.lastDownloaded || uploaded != state.lastUploaded) {
            state.lastDownloaded = downloaded;
            state.lastUploaded = uploaded;
            state.lastActivity = now;
        }
        // Before the connection stands, the connect time-out is the one that counts.
        if (state.idleLimit && state.connected && now - state.lastActivity > *state.idleLimit) {
            return 1;
        }
        return 0;
    }
};

HttpTransfer::HttpTransfer() : m_state(std::make_unique<State>()) {
    CURL* easy = m_state->easy.get();
    if (easy == nullptr) {
        return;
    }
    // Options that make the handle ours rather than curl's defaults: no signals (we run on worker
    // threads), HTTP/1.1 (the status line is read at fixed byte offsets), bodies as they came.
    // Name lookups and connections are shared with every other transfer of the process, so the
    // requests of a search reuse one connection per host; cookies are not.
    const curl::ProcessShare shared = curl::SharedState();
    const bool ready =
        Set(easy, CURLOPT_NOSIGNAL, 1L) &&
        Set(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
        Set(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L) &&
        Set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
        Set(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) &&
        Set(easy, CURLOPT_WRITEFUNCTION, &State::OnBody) &&
        Set(easy, CURLOPT_WRITEDATA, m_state.get()) &&
        Set(easy, CURLOPT_HEADERFUNCTION, &State::OnHeaderLine) &&
        Set(easy, CURLOPT_HEADERDATA, m_state.get()) &&
        Set(easy, CURLOPT_OPENSOCKETFUNCTION, &curl::SocketRegistry::OnOpenSocket) &&
        Set(easy, CURLOPT_OPENSOCKETDATA, m_state.get()) &&
        Set(easy, CURLOPT_CLOSESOCKETFUNCTION, &curl::SocketRegistry::OnCloseSocket) &&
        Set(easy, CURLOPT_CLOSESOCKETDATA, &shared.sockets) &&
        (shared.share == nullptr || Set(easy, CURLOPT_SHARE, shared.share)) &&
        Set(easy, CURLOPT_PREREQFUNCTION, &State::OnConnected) &&
        Set(easy, CURLOPT_PREREQDATA, m_state.get());
    if (!ready) {
        m_state->easy.reset();
    }
}

HttpTransfer::~HttpTransfer() = default;

bool HttpTransfer::IsOpen() const {
    return m_state->easy != nullptr;
}

bool HttpTransfer::SetProxy(const std::string& proxy) {
    CURL* easy = m_state->easy.get();
    // An empty proxy text switches proxies off, including those named by http_proxy and
    // friends; an empty no-proxy list keeps no_proxy from the environment out as well.
    return Set(easy, CURLOPT_PROXY, proxy.c_str()) && Set(easy, CURLOPT_NOPROXY, "");
}

bool HttpTransfer::UseSystemProxy(const std::string& tunnelAgent) {
    CURL* easy = m_state->easy.get();
    // No proxy text and no no-proxy list of our own: curl reads both from the environment.
    return Set(easy, CURLOPT_PROXY, static_cast<const char*>(nullptr)) &&
           Set(easy, CURLOPT_NOPROXY, static_cast<const char*>(nullptr)) &&
           Set(easy, CURLOPT_USERAGENT, tunnelAgent.c_str());
}

bool HttpTransfer::SetRequest(const std::string& url, std::string_view verb, std::string_view body,
                              bool sendBody) {
    CURL* easy = m_state->easy.get();
    // Start every exchange from a plain GET, so nothing of the previous hop's verb remains.
    if (!Set(easy, CURLOPT_URL, url.c_str()) ||
        !Set(easy, CURLOPT_CUSTOMREQUEST, static_cast<const char*>(nullptr)) ||
        !Set(easy, CURLOPT_NOBODY, 0L) || !Set(easy, CURLOPT_HTTPGET, 1L)) {
        return false;
    }
    // curl's no-body flag for HEAD would also drop a request body; a HEAD that carries one is
    // sent as a named verb instead, and its transfer ends with the reply's headers.
    m_state->endAfterHeaders = verb == "HEAD" && sendBody;
    if (verb == "HEAD" && !sendBody && !Set(easy, CURLOPT_NOBODY, 1L)) {
        return false;
    }
    if (sendBody) {
        // The body goes out as curl's POST fields; a verb other than POST is then named
        // explicitly.
        if (!Set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) ||
            !Set(easy, CURLOPT_COPYPOSTFIELDS, std::string(body).c_str())) {
            return false;
        }
        if (verb != "POST" && !Set(easy, CURLOPT_CUSTOMREQUEST, std::string(verb).c_str())) {
            return false;
        }
    }
    return true;
}

bool HttpTransfer::SetTimeouts(int32_t milliseconds, const CancellationToken* cancellation) {
    CURL* easy = m_state->easy.get();
    m_state->idleLimit = std::chrono::milliseconds(milliseconds);
    return Set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(milliseconds)) &&
           SetCancellation(cancellation);
}

bool HttpTransfer::SetConnectAndStallTimeouts(std::chrono::seconds connect,
                                              std::chrono::seconds stall) {
    CURL* easy = m_state->easy.get();
    const auto connectMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(connect);
    return Set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectMilliseconds.count())) &&
           Set(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) &&
           Set(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stall.count()));
}

bool HttpTransfer::SetCancellation(const CancellationToken* cancellation) {
    CURL* easy = m_state->easy.get();
    m_state->cancellation = cancellation;
    return Set(easy, CURLOPT_XFERINFOFUNCTION, &State::OnProgress) &&
           Set(easy, CURLOPT_XFERINFODATA, m_state.get()) && Set(easy, CURLOPT_NOPROGRESS, 0L);
}

bool HttpTransfer::SetServerCredentials(const std::string& userName, const std::string& password) {
    CURL* easy = m_state->easy.get();
    if (userName.empty() || password.empty()) {
        return Set(easy, CURLOPT_USERNAME, static_cast<const char*>(nullptr)) &&
               Set(easy, CURLOPT_PASSWORD, static_cast<const char*>(nullptr));
    }
    return Set(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC)) &&
           Set(easy, CURLOPT_USERNAME, userName.c_str()) &&
           Set(easy, CURLOPT_PASSWORD, password.c_str());
}

bool HttpTransfer::SetProxyCredentials(const std::string& userName, const std::string& password) {
    CURL* easy = m_state->easy.get();
    if (userName.empty() || password.empty()) {
        return true;
    }
    return Set(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) &&
           Set(easy, CURLOPT_PROXYUSERNAME, userName.c_str()) &&
           Set(easy, CURLOPT_PROXYPASSWORD, password.c_str());
}

bool HttpTransfer::DisableRedirects() {
    CURL* easy = m_state->easy.get();
    // The caller follows redirects hop by hop, since the proxy may differ between hops; the
    // protocol list still guards any redirect curl might be asked to take.
    return Set(easy, CURLOPT_FOLLOWLOCATION, 0L) &&
           Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
}

bool HttpTransfer::FollowRedirects(int32_t maxHops) {
    CURL* easy = m_state->easy.get();
    m_state->followsRedirects = true;
    return Set(easy, CURLOPT_FOLLOWLOCATION, 1L) &&
           Set(easy, CURLOPT_MAXREDIRS, static_cast<long>(maxHops)) &&
           Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
}

bool HttpTransfer::SetHeaderLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!m_state->headerLines.Append(line)) {
            return false;
        }
    }
    return Set(m_state->easy.get(), CURLOPT_HTTPHEADER, m_state->headerLines.get());
}

bool HttpTransfer::SetReceiveBlockSize(std::size_t bytes) {
    return Set(m_state->easy.get(), CURLOPT_BUFFERSIZE, static_cast<long>(bytes));
}

void HttpTransfer::StreamReply(HeadRoutine onHead, BodyRoutine onBody) {
    m_state->onHead = std::move(onHead);
    m_state->onBody = std::move(onBody);
}

TransferResult HttpTransfer::Perform() {
    State& state = *m_state;
    state.result = TransferResult();
    state.finalStatusSeen = false;
    state.cancelled = false;
    state.connected = false;
    state.endedAfterHeaders = false;
    state.headStatus = 0;
    state.headDelivered = false;
    state.stoppedByReceiver = false;
    state.lastActivity = Clock::now();
    state.lastDownloaded = 0;
    state.lastUploaded = 0;

    CURL* easy = state.easy.get();
    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    {
        std::optional<CancellationToken::Registration> interrupt;
        if (state.cancellation != nullptr) {
            // Shutting the sockets down wakes curl at once instead of at its next progress call,
            // up to a second away.
            interrupt.emplace(state.cancellation->OnCancel(
                [&state] { curl::SharedState().sockets.ShutDown(&state); }));
        }
        code = curl_easy_perform(easy);
    }
    curl::SharedState().sockets.Release(&state);
    // A reply whose head never ended with a blank line of its own (a redirect curl would not
    // follow after all) is still handed over once.
    if (code == CURLE_OK && state.onHead && !state.headDelivered) {
        state.DeliverHead();
    }

    TransferResult result = std::move(state.result);
    // A shut-down socket makes curl report a broken connection; it was the cancellation.
    result.cancelled =
        state.cancelled || (state.cancellation != nullptr && state.cancellation->IsCancelled());
    long requestSize = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestSize);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.statusCode);
    // A proxy's CONNECT counts in the request size too; only a connection that stood (tunnel and
    // TLS included) had the request itself go out.
    result.failure = TransferFailureOf(code, {.finalStatus = state.finalStatusSeen,
                                              .requestSent = state.connected && requestSize > 0,
                                              .stoppedByReceiver = state.stoppedByReceiver,
                                              .endedAfterHead = state.endedAfterHeaders});
    if (!result.failure) {
        char* redirectUrl = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirectUrl) == CURLE_OK &&
            redirectUrl != nullptr) {
            result.redirectUrl = redirectUrl;
        }
    }
    return result;
}

}  // namespace melvora
