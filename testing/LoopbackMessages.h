#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace melvora::testing {

// One request exactly as it arrived.
struct RecordedRequest {
    // Every byte of the request: request line, header lines, blank line and body.
    std::string raw;
    // The request line and the header lines, each without its CR LF, in the order sent.
    std::string requestLine;
    std::vector<std::string> headerLines;
    // As many bytes as the request's Content-Length announced.
    std::string body;
    // The 0-based number of the accepted connection that carried the request.
    int connection = 0;
    // The 0-based number of the request among those its connection carried: 0 for the first, so
    // a server can tell a new connection from a reused one.
    int requestOnConnection = 0;

    // The request line and header lines of `head`, which ends where its blank line starts.
    static RecordedRequest FromHead(std::string_view head);

    [[nodiscard]] std::string Method() const;
    // The request target: "/path?query", or the absolute URL a client sends to a proxy.
    [[nodiscard]] std::string Target() const;
    // The value of the first header line of that name (case ignored), blanks around it removed.
    [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;
    // The body length the Content-Length line announces; 0 without one.
    [[nodiscard]] std::size_t AnnouncedBodyLength() const;
    // True when the client wants the connection closed after the reply ("Connection: close",
    // or HTTP/1.0).
    [[nodiscard]] bool AsksToClose() const;
};

// What the server answers to one request.
struct Reply {
    // When set, these bytes go out exactly as they are, in place of the status line, headers
    // and body below (the timing fields still apply).
    std::optional<std::string> raw;
    int status = 200;
    std::string reason = "OK";
    // Sent in order and spelled as given.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A body served many times without copies (large payloads); used in place of `body`.
    std::shared_ptr<const std::string> sharedBody;
    // Appends "Content-Length: <body size>" to the headers.
    bool addContentLength = true;

    // Waits this long after the request before answering.
    std::chrono::milliseconds delay{0};
    // Reads the request and never answers; the connection stays open until the client or the
    // server's stop closes it.
    bool neverReply = false;
    // Sends the head and only this many body bytes, then closes the connection (or, with
    // `stallAfterCut`, keeps it open and silent).
    std::optional<std::size_t> cutAfterBodyBytes;
    bool stallAfterCut = false;
    // Sends the body in pieces of this many bytes with `tricklePause` before each piece after
    // the first (0: all at once), like a slow server.
    std::size_t trickleBytes = 0;
    std::chrono::milliseconds tricklePause{0};
    // Closes the connection once the reply is out.
    bool closeAfterReply = false;

    static Reply Ok(std::string body, std::string contentType = "text/html");
    static Reply Raw(std::string bytes);
    static Reply Redirect(int status, std::string location);
    static Reply Silence();

    // The status line, header lines and blank line of a structured reply.
    [[nodiscard]] std::string Head() const;
};

}  // namespace melvora::testing
