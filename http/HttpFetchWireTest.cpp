// What a fetch puts on the wire, read back from a real server (or proxy) on the loopback
// interface.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "http/HttpFetch.h"
#include "testing/FetchTestSupport.h"
#include "testing/LoopbackServer.h"

namespace melvora {
namespace {

using namespace literals;
using testing::LoopbackServer;
using testing::RecordedRequest;
using testing::Reply;
using Lines = std::vector<std::string>;

// This line is kept apart from the other defaults because a caller's own user-agent line takes its
// place, as CallersLinesComeFirstAsWritten shows.
const std::string kUserAgent =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
// Every request carries these six lines, in this order, after Host and any caller lines.
const Lines kDefaultLines{kUserAgent,
                          "Accept: text/html, application/xhtml+xml, */*",
                          "Accept-Encoding: gbk, GB2312",
                          "Accept-Language: zh-cn",
                          "Content-Type: application/x-www-form-urlencoded",
                          "Cache-Control: no-cache"};

Lines Concat(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class HttpFetchWireTest : public ::testing::Test {
protected:
    HttpFetchWireTest() {
        // Any request that no queued reply answers gets a 200 with body ok, so tests enqueue only
        // the replies that matter; queued replies go first, and the redirect tests rely on that.
        m_server.SetHandler([](const RecordedRequest&) { return Reply::Ok("ok"); });
    }

    Text Url(const std::string& path = "/") const { return Text(m_server.Url(path)); }
    std::string HostLine() const { return "Host: " + m_server.HostPort(); }

    // The one request the server received.
    RecordedRequest OnlyRequest() const {
        const std::vector<RecordedRequest> requests = m_server.Requests();
        // This is EXPECT rather than ASSERT because the method returns a value; on a wrong count
        // an empty RecordedRequest comes back, so later checks fail instead of touching an empty
        // vector.
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? RecordedRequest() : requests.front();
    }

    LoopbackServer m_server;
};

TEST_F(HttpFetchWireTest, GetCarriesExactlyHostAndTheSixDefaultLines) {
    HttpFetch({.url = Url("/page?x=1")});
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.requestLine, "GET /page?x=1 HTTP/1.1");
    // These are exactly the lines sent: there is no Content-Length and no Cookie for a GET without
    // a body or cookie text.
    EXPECT_EQ(request.headerLines, Concat({HostLine()}, kDefaultLines));
    EXPECT_EQ(request.body, "");
}

TEST_F(HttpFetchWireTest, PostAddsOnlyTheBodyLength) {
    HttpFetch({.url = Url("/form"), .method = 1, .body = "a=1&b=2"});
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.requestLine, "POST /form HTTP/1.1");
    // The only line a POST adds is Content-Length, placed last, here 7 for the seven bytes of
    // a=1&b=2.
    EXPECT_EQ(request.headerLines,
              Concat(Concat({HostLine()}, kDefaultLines), {"Content-Length: 7"}));
    EXPECT_EQ(request.body, "a=1&b=2");
}

TEST_F(HttpFetchWireTest, CallersLinesComeFirstAsWritten) {
    HttpFetch(
        {.url = Url(), .extraHeaders = "x-Trace: 1\r\nuser-agent: Mine\r\nReferer: http://r/"});
    // Caller lines follow Host in their written order and case, and the caller's user-agent line
    // replaces the default one instead of being added to it.
    EXPECT_EQ(
        OnlyRequest().headerLines,
        (Lines{HostLine(), "x-Trace: 1", "user-agent: Mine", "Referer: http://r/",
               "Accept: text/html, application/xhtml+xml, */*", "Accept-Encoding: gbk, GB2312",
               "Accept-Language: zh-cn", "Content-Type: application/x-www-form-urlencoded",
               "Cache-Control: no-cache"}));
}

TEST_F(HttpFetchWireTest, LineThatHidesAcceptAddsNoAcceptOfCurlsOwn) {
    // X-Accept only contains the word Accept, yet the default Accept line is still left out, and
    // the loop checks that curl adds no Accept line of its own either.
    HttpFetch({.url = Url(), .extraHeaders = "X-Accept: none"});
    for (const std::string& line : OnlyRequest().headerLines) {
        EXPECT_FALSE(line.starts_with("Accept:")) << line;
    }
}

TEST_F(HttpFetchWireTest, CookieTextGoesOutAsTheLastLine) {
    HttpFetchVariables v;
    v.cookies = Text("a=1; b=2");
    HttpFetch({.url = Url()}, v);
    // Supplied cookie text goes out unchanged as a Cookie line after all the defaults.
    EXPECT_EQ(OnlyRequest().headerLines,
              Concat(Concat({HostLine()}, kDefaultLines), {"Cookie: a=1; b=2"}));
}

TEST_F(HttpFetchWireTest, ChineseKeywordGoesOutAsEscapedUtf8) {
    // The keyword is given as GBK text and must reach the wire as percent-escaped UTF-8.
    HttpFetch({.url = Url("/song_search_v2?&keyword=") + "周杰伦"_gbk + Text("&page=1")});
    EXPECT_EQ(OnlyRequest().requestLine,
              "GET /song_search_v2?&keyword=%E5%91%A8%E6%9D%B0%E4%BC%A6&page=1 HTTP/1.1");
}

TEST_F(HttpFetchWireTest, BlankKeywordGoesOutEscaped) {
    HttpFetch({.url = Url("/song_search_v2?&keyword= &page=1")});
    EXPECT_EQ(OnlyRequest().requestLine, "GET /song_search_v2?&keyword=%20&page=1 HTTP/1.1");
}

TEST_F(HttpFetchWireTest, QueryWithoutPathIsDropped) {
    HttpFetch({.url = Text("http://" + m_server.HostPort() + "?dropped=1")});
    // A query with no path before it is dropped, and the request asks for the root.
    EXPECT_EQ(OnlyRequest().requestLine, "GET / HTTP/1.1");
}

struct MethodCase {
    int32_t method;
    std::string body;
    std::string requestLine;
};

class MethodTest : public HttpFetchWireTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MethodTest, SendsTheVerbAndTheBodyWhateverTheVerb) {
    const MethodCase& c = GetParam();
    HttpFetchVariables v;
    HttpFetch({.url = Url("/m"), .method = c.method, .body = Text(c.body)}, v);
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.requestLine, c.requestLine);
    EXPECT_EQ(request.body, c.body);
    const std::optional<std::string> length = request.Header("Content-Length");
    // Content-Length is left out only for an empty body on a verb other than POST or PUT, so an
    // empty POST still sends Content-Length: 0.
    if (c.body.empty() && request.Method() != "POST" && request.Method() != "PUT") {
        EXPECT_FALSE(length.has_value());
    } else {
        EXPECT_EQ(length, std::to_string(c.body.size()));
    }
    // A HEAD with a body still gets a 200, because the transfer sends it as a named verb and stops
    // once the reply's headers end.
    EXPECT_EQ(v.statusText, Text("200 OK"));
}

// Methods 0, 1, 2 and 3 select GET, POST, HEAD and PUT, while 7 and -1 fall back to GET; GET and
// HEAD still send a body when one is given.
INSTANTIATE_TEST_SUITE_P(Table, MethodTest,
                         ::testing::Values(MethodCase{0, "", "GET /m HTTP/1.1"},
                                           MethodCase{1, "", "POST /m HTTP/1.1"},
                                           MethodCase{1, "k=v", "POST /m HTTP/1.1"},
                                           MethodCase{2, "", "HEAD /m HTTP/1.1"},
                                           MethodCase{3, "put", "PUT /m HTTP/1.1"},
                                           MethodCase{7, "", "GET /m HTTP/1.1"},
                                           MethodCase{-1, "", "GET /m HTTP/1.1"},
                                           MethodCase{0, "x=1", "GET /m HTTP/1.1"},
                                           MethodCase{2, "h=1", "HEAD /m HTTP/1.1"}));

TEST_F(HttpFetchWireTest, ServerCredentialsNeedBothParts) {
    // Credentials go out only when both parts are non-empty; the second call has no password and
    // sends no Authorization line at all.
    HttpFetch({.url = Url(), .userName = "user", .password = "pass"});
    HttpFetch({.url = Url(), .userName = "user"});
    const std::vector<RecordedRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_FALSE(requests[1].Header("Authorization").has_value());
}

TEST_F(HttpFetchWireTest, ServerCredentialsDoNotFollowARedirectToAnotherServer) {
    LoopbackServer other;
    other.SetHandler([](const RecordedRequest&) { return Reply::Ok("other"); });
    // The redirect points at a second server on another port; other outlives this handler, which
    // captures it by reference.
    m_server.SetHandler(
        [&](const RecordedRequest&) { return Reply::Redirect(302, other.Url("/x")); });
    EXPECT_EQ(HttpFetch({.url = Url(), .userName = "user", .password = "pass"}), Text("other"));
    EXPECT_TRUE(OnlyRequest().Header("Authorization").has_value());
    ASSERT_EQ(other.RequestCount(), 1u);
    // Server credentials stay with the first server and are not resent to the redirect target.
    EXPECT_FALSE(other.Requests()[0].Header("Authorization").has_value());
}

struct RedirectMethodCase {
    int status;
    int32_t method;
    std::string secondRequestLine;
    std::string secondBody;
};

class RedirectMethodTest : public HttpFetchWireTest,
                           public ::testing::WithParamInterface<RedirectMethodCase> {};

TEST_P(RedirectMethodTest, FollowsWithTheRightVerb) {
    const RedirectMethodCase& c = GetParam();
    m_server.Enqueue(Reply::Redirect(c.status, "/to"));
    // The first request always sends b=1, so each row shows whether the body survives the hop.
    HttpFetch({.url = Url("/from"), .method = c.method, .body = "b=1"});
    const std::vector<RecordedRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].requestLine, c.secondRequestLine);
    EXPECT_EQ(requests[1].body, c.secondBody);
}

// 301 and 302 turn a POST into a GET without a body, 303 does this for any verb, 307 and 308 keep
// both verb and body, and a 302 keeps a PUT.
INSTANTIATE_TEST_SUITE_P(Table, RedirectMethodTest,
                         ::testing::Values(RedirectMethodCase{302, 1, "GET /to HTTP/1.1", ""},
                                           RedirectMethodCase{301, 1, "GET /to HTTP/1.1", ""},
                                           RedirectMethodCase{303, 3, "GET /to HTTP/1.1", ""},
                                           RedirectMethodCase{307, 1, "POST /to HTTP/1.1", "b=1"},
                                           RedirectMethodCase{308, 3, "PUT /to HTTP/1.1", "b=1"},
                                           RedirectMethodCase{302, 3, "PUT /to HTTP/1.1", "b=1"}));

// The loopback server stands in for the proxy.
class ProxyTest : public HttpFetchWireTest {};

// The host ends in .invalid and can never resolve, so the reply can only come from the proxy; the
// proxy gets the full URL in the request line and the proxy credentials right after Host.
TEST_F(ProxyTest, HttpUrlGoesThroughTheProxyInAbsoluteForm) {
    HttpFetchVariables v;
    const Text result = HttpFetch({.url = "http://music.example.invalid/path?q=1",
                                   .proxy = Text(m_server.HostPort()),
                                   .proxyUserName = "pu",
                                   .proxyPassword = "pp"},
                                  v);
    EXPECT_EQ(result, Text("ok"));
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.requestLine, "GET http://music.example.invalid/path?q=1 HTTP/1.1");
    EXPECT_EQ(request.headerLines,
              Concat({"Host: music.example.invalid", "Proxy-Authorization: Basic cHU6cHA="},
                     kDefaultLines));
}

TEST_F(ProxyTest, HttpsUrlAsksTheProxyForATunnel) {
    Reply refused;
    refused.status = 403;
    refused.reason = "Forbidden";
    m_server.Enqueue(refused);
    HttpFetchVariables v;
    EXPECT_EQ(HttpFetch({.url = "https://music.example.invalid/secure",
                         .proxy = Text(m_server.HostPort()),
                         .timeoutSeconds = 5},
                        v),
              Text());
    EXPECT_EQ(OnlyRequest().requestLine, "CONNECT music.example.invalid:443 HTTP/1.1");
    // The tunnel was refused, so the request itself never went out, hence 711 rather than 712.
    EXPECT_EQ(v.statusText, "711 发送请求失败!"_gbk);
}

TEST_F(ProxyTest, ProxyGivenForAnHttpUrlServesEveryHttpHop) {
    m_server.Enqueue(Reply::Redirect(302, "http://second.example.invalid/b"));
    EXPECT_EQ(
        HttpFetch({.url = "http://first.example.invalid/a", .proxy = Text(m_server.HostPort())}),
        Text("ok"));
    const std::vector<RecordedRequest> requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].requestLine, "GET http://first.example.invalid/a HTTP/1.1");
    // Both hops reach the proxy in absolute form, and the second takes its host from the Location.
    EXPECT_EQ(requests[1].requestLine, "GET http://second.example.invalid/b HTTP/1.1");
}

TEST_F(ProxyTest, ProxyGivenForAnHttpUrlDoesNotServeAnHttpsHop) {
    const ClosedPort closed;
    // The https hop points at the closed port, so only a hop taken without the proxy can fail
    // there.
    m_server.Enqueue(
        Reply::Redirect(302, "https://127.0.0.1:" + std::to_string(closed.Port()) + "/secure"));
    HttpFetchVariables v;
    EXPECT_EQ(HttpFetch({.url = "http://first.example.invalid/a",
                         .proxy = Text(m_server.HostPort()),
                         .timeoutSeconds = 5},
                        v),
              Text());
    // The https hop went straight to the (closed) server instead of asking the proxy for a
    // tunnel, and so failed while the reply to the first request was awaited.
    EXPECT_EQ(OnlyRequest().Method(), "GET");
    EXPECT_EQ(v.statusText, "712 服务器未响应!"_gbk);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    // The old value is saved only if the variable was set, so the destructor knows whether to
    // restore it or remove it.
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    // Copying is deleted so that no two objects restore the same variable.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // This points at the caller's name, which must outlive the object; the tests pass string
    // literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(ProxyTest, WithoutAProxyTheEnvironmentsProxiesAreIgnored) {
    const ClosedPort closed;
    // Both proxy variables point at the closed port, so honouring either one would make the fetch
    // fail.
    const ScopedEnvironment httpProxy("http_proxy", closed.Url());
    const ScopedEnvironment allProxy("ALL_PROXY", closed.Url());
    HttpFetchVariables v;
    EXPECT_EQ(HttpFetch({.url = Url("/direct")}, v), Text("ok"));
    // The origin-form request line confirms that the request went straight to the server.
    EXPECT_EQ(OnlyRequest().requestLine, "GET /direct HTTP/1.1");
}

}  // namespace
}  // namespace melvora
