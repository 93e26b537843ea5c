/*
 * Splits a received request head into its request line and header lines, then answers questions
 * about them: method, target, header values, announced body length and whether to close. It also
 * builds the common Reply shapes and the head the server writes for a structured reply. Header
 * names compare ASCII-case-insensitively, and values lose surrounding spaces and tabs.
 */
#include "testing/LoopbackMessages.h"

#include <algorithm>
#include <charconv>

namespace melvora::testing {

namespace {

constexpr std::string_view kCrLf = "\r\n";

bool SameIgnoringCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               const auto fold = [](char c) {
                   // Only ASCII A to Z are folded; every other byte must match exactly.
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
               };
               return fold(a) == fold(b);
           });
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        // A value made only of blanks trims to an empty string.
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

RecordedRequest RecordedRequest::FromHead(std::string_view head) {
    RecordedRequest request;
    std::size_t lineStart = 0;
    bool first = true;
    while (lineStart < head.size()) {
        // A last line with no CR LF runs to the end of `head`; min turns npos into head.size().
        const auto lineEnd = std::min(head.find(kCrLf, lineStart), head.size());
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        // An empty line is the blank line that ends the head, so anything after it, such as a
        // body, is never parsed as a header.
        if (line.empty()) {
            break;
        }
        if (first) {
            request.requestLine = line;
            first = false;
        } else {
            request.headerLines.emplace_back(line);
        }
        lineStart = lineEnd + kCrLf.size();
    }
    return request;
}

std::string RecordedRequest::Method() const {
    // Without a space, find gives npos and the whole request line is returned as the method.
    return requestLine.substr(0, requestLine.find(' '));
}

std::string RecordedRequest::Target() const {
    const auto first = requestLine.find(' ');
    if (first == std::string::npos) {
        return {};
    }
    const auto second = requestLine.find(' ', first + 1);
    // For "GET /a?b HTTP/1.1", first is 3 and second is 8, giving length 4 and "/a?b"; without a
    // second space the rest of the line is taken.
    return requestLine.substr(first + 1, second == std::string::npos ? second : second - first - 1);
}

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const std::string& line : headerLines) {
        const auto colon = line.find(':');
        if (colon != std::string::npos &&
            SameIgnoringCase(std::string_view(line).substr(0, colon), name)) {
            return std::string(TrimBlanks(std::string_view(line).substr(colon + 1)));
        }
    }
    return std::nullopt;
}

std::size_t RecordedRequest::AnnouncedBodyLength() const {
    const std::optional<std::string> value = Header("Content-Length");
    std::size_t length = 0;
    if (value) {
        // from_chars stops at the first non-digit, so "12abc" gives 12; a value that does not
        // start with a digit leaves 0.
        std::from_chars(value->data(), value->data() + value->size(), length);
    }
    return length;
}

bool RecordedRequest::AsksToClose() const {
    const std::optional<std::string> connection = Header("Connection");
    return (connection && SameIgnoringCase(*connection, "close")) ||
           requestLine.ends_with("HTTP/1.0");
}

Reply Reply::Ok(std::string body, std::string contentType) {
    Reply reply;
    reply.headers.emplace_back("Content-Type", std::move(contentType));
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Raw(std::string bytes) {
    Reply reply;
    reply.raw = std::move(bytes);
    return reply;
}

Reply Reply::Redirect(int status, std::string location) {
    Reply reply;
    reply.status = status;
    // Any status other than 301 and 303 gets the reason "Found", whatever its number.
    reply.reason = status == 301 ? "Moved Permanently" : status == 303 ? "See Other" : "Found";
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

Reply Reply::Silence() {
    Reply reply;
    reply.neverReply = true;
    return reply;
}

std::string Reply::Head() const {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    if (addContentLength) {
        // sharedBody wins over body when set, matching the bytes Serve actually sends.
        const std::size_t length = sharedBody ? sharedBody->size() : body.size();
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    return head + "\r\n";
}

}  // namespace melvora::testing
