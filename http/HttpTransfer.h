#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/ReceivedHead.h"
#include "http/TransferFailure.h"
#include "text/Cancellation.h"

namespace melvora {

struct TransferResult {
    // Empty when the exchange ran to its end.
    std::optional<TransferFailure> failure;
    bool cancelled = false;
    long statusCode = 0;
    // The raw header text of the last status line received and the header lines after it.
    std::string headerText;
    // The body, unless a body routine took it.
    std::string body;
    // Where the reply's Location line points, made absolute; empty without one or once followed.
    std::string redirectUrl;
};

// Given the final reply's head before any of its body; false ends the transfer.
using HeadRoutine = std::function<bool(const ReceivedHead& head)>;
// Given the body's bytes as they arrive, at most the receive block size at once; false ends the
// transfer.
using BodyRoutine = std::function<bool(std::string_view bytes)>;

// One HTTP/1.1 transfer handle, set up option by option, that runs one request/reply exchange per
// Perform. Every setter answers false when the handle refuses it, so the caller can name the step
// that failed. Without SetProxy or UseSystemProxy the proxies the environment names apply.
class HttpTransfer {
public:
    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // False when the HTTP library could not be started or gave no handle.
    [[nodiscard]] bool IsOpen() const;

    // An empty proxy connects directly, whatever proxies the environment names.
    bool SetProxy(const std::string& proxy);
    // The proxies the environment names (http_proxy, https_proxy, no_proxy and their kin) apply;
    // `tunnelAgent` is the User-Agent of a CONNECT to such a proxy, the one request that the
    // header lines do not reach.
    bool UseSystemProxy(const std::string& tunnelAgent);
    // `body` is sent whatever the verb, with a Content-Length, when `sendBody` is true.
    bool SetRequest(const std::string& url, std::string_view verb, std::string_view body,
                    bool sendBody);
    // Connect time-out, and the longest silence allowed in either direction once connected;
    // `cancellation` as for SetCancellation.
    bool SetTimeouts(int32_t milliseconds, const CancellationToken* cancellation);
    // Connect time-out, and how long the transfer may go on with less than a byte a second
    // arriving before it ends as a failed one.
    bool SetConnectAndStallTimeouts(std::chrono::seconds connect, std::chrono::seconds stall);
    // Watched while a transfer runs: a cancellation ends it at once, its sockets shut down.
    bool SetCancellation(const CancellationToken* cancellation);
    // Basic credentials; empty texts send none.
    bool SetServerCredentials(const std::string& userName, const std::string& password);
    bool SetProxyCredentials(const std::string& userName, const std::string& password);
    // The caller follows redirects hop by hop.
    bool DisableRedirects();
    // The transfer follows up to `maxHops` redirects itself, to http and https addresses only,
    // with the same header lines; a redirect's own head is then passed over.
    bool FollowRedirects(int32_t maxHops);
    bool SetHeaderLines(const std::vector<std::string>& lines);
    // The most bytes one receive takes, and so the most a body routine is given at once.
    bool SetReceiveBlockSize(std::size_t bytes);

    // Hands the reply over as it arrives instead of gathering its body. `onHead` is called once
    // per exchange with the final reply's head (interim replies passed over) when its blank line
    // arrives, else before the first body byte, else, with the answer changing nothing, when the
    // exchange completes. Either routine may be empty.
    void StreamReply(HeadRoutine onHead, BodyRoutine onBody);

    TransferResult Perform();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace melvora
