/*
 * Checks URL cracking and escaping against tables of inputs and expected parts. The CrackUrl table
 * compares every UrlParts field, while the rejection and IsWebAddress tables assert only yes or
 * no. CrackWireUrl and EscapeForWire are checked on single inputs that show which bytes are
 * escaped and which are left alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "http/UrlParts.h"

namespace melvora {
namespace {

using namespace literals;

// One row of the cracking table: the name labels the generated test, and the other fields are the
// UrlParts values expected from `url`.
struct CrackCase {
    const char* name;
    std::string url;
    bool secure;
    std::string host;
    int32_t port;
    std::string objectName;
    std::string requestUrl;
};

class CrackUrlTest : public ::testing::TestWithParam<CrackCase> {};

// A URL that does not crack stops at this assertion, because the field checks below would
// dereference an empty optional.
TEST_P(CrackUrlTest, Cracks) {
    const CrackCase& c = GetParam();
    const std::optional<UrlParts> parts = CrackUrl(Text(c.url));
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->secure, c.secure);
    EXPECT_EQ(parts->host.str(), c.host);
    EXPECT_EQ(parts->port, c.port);
    EXPECT_EQ(parts->objectName, c.objectName);
    EXPECT_EQ(parts->requestUrl, c.requestUrl);
}

// The rows pin down several rules. Plain http defaults to port 80. A query without a path is
// dropped. The fragment stays in objectName but is cut from requestUrl. The scheme keeps its case
// in requestUrl. A blank in the query becomes %20. Existing %XX escapes, '&' and '=' pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, CrackUrlTest,
    ::testing::Values(CrackCase{"PathAndQuery", "http://h.example/a?b=1", false, "h.example", 80,
                                "/a?b=1", "http://h.example/a?b=1"},
                      CrackCase{"NoPath", "http://h.example", false, "h.example", 80, "/",
                                "http://h.example/"},
                      CrackCase{"QueryWithoutPathIsDropped", "http://h.example?x=1", false,
                                "h.example", 80, "/", "http://h.example/"},
                      CrackCase{"SecureWithPortAndFragment", "HTTPS://h.example:8443/p?q#frag",
                                true, "h.example", 8443, "/p?q#frag", "HTTPS://h.example:8443/p?q"},
                      CrackCase{"BlankEscaped", "http://h/s?&keyword= ", false, "h", 80,
                                "/s?&keyword=%20", "http://h/s?&keyword=%20"},
                      CrackCase{"ExistingEscapesKept", "http://h/a%2Fb?x=%41&y=1", false, "h", 80,
                                "/a%2Fb?x=%41&y=1", "http://h/a%2Fb?x=%41&y=1"},
                      CrackCase{"ControlAndDeleteEscaped", "http://h/a\x01\x7F", false, "h", 80,
                                "/a%01%7F", "http://h/a%01%7F"}),
    [](const auto& info) { return std::string(info.param.name); });

// The song name is built in GBK and appended to the URL; the expected keyword is its UTF-8 bytes,
// percent-escaped.
TEST(CrackUrlTest, ChineseGoesOutAsEscapedUtf8) {
    const std::optional<UrlParts> parts =
        CrackUrl(Text("http://h/song_search_v2?&keyword=") + "周杰伦"_gbk);
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->objectName, "/song_search_v2?&keyword=%E5%91%A8%E6%9D%B0%E4%BC%A6");
}

class RejectedUrlTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RejectedUrlTest, DoesNotCrack) {
    EXPECT_FALSE(CrackUrl(Text(GetParam())).has_value());
}

// Each string fails for a different reason: it is empty, has another scheme (ftp, mailto), has no
// scheme, is a relative path, has no host, has a port above 65535, or has a blank inside the host.
// The host blank is refused even though a blank in the query is escaped.
INSTANTIATE_TEST_SUITE_P(Table, RejectedUrlTest,
                         ::testing::Values("", "ftp://h.example/file", "h.example/path",
                                           "/relative/path", "http://", "mailto:someone@h.example",
                                           "http://h.example:99999/", "http://h e/"));

struct WebAddressCase {
    const char* address;
    bool isWebAddress;
};

class IsWebAddressTest : public ::testing::TestWithParam<WebAddressCase> {};

TEST_P(IsWebAddressTest, TakesAbsoluteHttpAndHttpsAddressesOnly) {
    EXPECT_EQ(IsWebAddress(Text(GetParam().address)), GetParam().isWebAddress)
        << GetParam().address;
}

// The scheme check ignores case both ways: mixed-case http and https pass, and an upper-case file
// scheme still fails. A host written without a scheme fails rather than being taken as http.
INSTANTIATE_TEST_SUITE_P(Table, IsWebAddressTest,
                         ::testing::Values(WebAddressCase{"http://127.0.0.1:8080/song.mp3", true},
                                           WebAddressCase{"https://h.example/a?b=1", true},
                                           WebAddressCase{"HTTP://h.example/", true},
                                           WebAddressCase{"hTtPs://h.example", true},
                                           WebAddressCase{"file:///etc/passwd", false},
                                           WebAddressCase{"FILE:///etc/passwd", false},
                                           WebAddressCase{"ftp://127.0.0.1/x", false},
                                           WebAddressCase{"gopher://127.0.0.1/x", false},
                                           WebAddressCase{"", false},
                                           WebAddressCase{"not a url", false},
                                           WebAddressCase{"127.0.0.1/song.mp3", false},
                                           WebAddressCase{"http://", false}));

TEST(CrackWireUrlTest, TakesRedirectTargetsWithoutRecoding) {
    // Already UTF-8 on the wire: escaped byte for byte, not converted from GBK again.
    const std::optional<UrlParts> parts = CrackWireUrl("http://h/\xE5\x91\xA8?a=%20");
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(parts->objectName, "/%E5%91%A8?a=%20");
}

// Bytes 0x20 and 0x7F are escaped while their neighbours 0x21 '!' and 0x7E '~' pass, which marks
// the edges of the kept range. Escaping an already escaped string leaves it as it is.
TEST(EscapeForWireTest, EscapesExactlyTheUnsafeBytes) {
    EXPECT_EQ(EscapeForWire("a b"), "a%20b");
    EXPECT_EQ(EscapeForWire("\x80\xFF\x7F\x20\x21\x7E"), "%80%FF%7F%20!~");
    EXPECT_EQ(EscapeForWire("?&=%#/"), "?&=%#/");
    EXPECT_EQ(EscapeForWire(EscapeForWire("\xE5 x")), "%E5%20x");
    // The length is given so that the leading NUL byte is part of the input; built from the
    // literal alone, the view would end before it.
    EXPECT_EQ(EscapeForWire(std::string_view("\0a", 2)), "%00a");
}

}  // namespace
}  // namespace melvora
