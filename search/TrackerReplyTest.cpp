/*
 * Table tests pass tracker reply bodies to ParseTrackerReply and compare the returned text with
 * the expected address. Expected addresses are written as UTF-8 and converted to GBK first.
 * RealShapes covers successes and the service's refusals. BadShapes covers bodies that must give
 * empty text.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/ReplyJson.h"
#include "search/TrackerReply.h"
#include "testing/CaseName.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

// `name` becomes the test name through CaseName and is what PrintTo shows.
struct TrackerCase {
    const char* name;
    std::string body;
    // UTF-8; empty when no address is expected.
    std::string address;
};
using testing::PrintTo;

// A reply of the real shape with the given status and url values.
std::string Reply(const std::string& status, const std::string& url) {
    // Both values are raw JSON text, so "1" and "\"1\"" let one helper test an integer status
    // against a text one.
    return R"({"status":)" + status + R"(,"url":)" + url +
           R"(,"fileName":"Singer - Song","fileSize":4050117,"bitRate":128,"extName":"mp3",)"
           R"("timeLength":253})";
}

class TrackerReplyCases : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(TrackerReplyCases, GivesTheAddressOrNone) {
    // Only the text is compared: a refusal and an unreadable reply both give empty text, with no
    // outcome to tell them apart.
    EXPECT_EQ(ParseTrackerReply(GetParam().body), GbkFromUtf8(GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(
    RealShapes, TrackerReplyCases,
    ::testing::Values(
        TrackerCase{"urlString", Reply("1", R"("http:\/\/tr.example\/a.mp3")"),
                    "http://tr.example/a.mp3"},
        TrackerCase{"urlArrayTakesTheFirst",
                    Reply("1", R"(["http:\/\/tr1.example\/a.mp3","http:\/\/tr2.example\/a.mp3"])"),
                    "http://tr1.example/a.mp3"},
        TrackerCase{"wrongKey", R"({"status":0,"error":"key error"})", ""},
        TrackerCase{"notServed", R"({"status":2,"error":"\u6ca1\u6709\u6743\u9650"})", ""},
        TrackerCase{"https", Reply("1", R"("https://tr.example/a.mp3")"),
                    "https://tr.example/a.mp3"},
        TrackerCase{"mixedCaseScheme", Reply("1", R"("HtTp://tr.example/a.mp3")"),
                    "HtTp://tr.example/a.mp3"},
        TrackerCase{"unicodeEscapes", Reply("1", R"("http://tr.example/\u591c\u66f2.mp3")"),
                    "http://tr.example/夜曲.mp3"}),
    testing::CaseName());

// The NUL in nulInBody is added with std::string(1, '\0') because a string literal would end at
// that byte. tooLarge inserts kLargestReplyBytes spaces after the opening brace, so the body stays
// valid JSON and is refused for its size alone.
INSTANTIATE_TEST_SUITE_P(
    BadShapes, TrackerReplyCases,
    ::testing::Values(
        TrackerCase{"emptyArray", Reply("1", "[]"), ""},
        TrackerCase{"numberFirstInArray", Reply("1", R"([5,"http://tr.example/a.mp3"])"), ""},
        TrackerCase{"emptyUrl", Reply("1", R"("")"), ""},
        TrackerCase{"numberForUrl", Reply("1", "42"), ""},
        TrackerCase{"objectForUrl", Reply("1", R"({"0":"http://tr.example/a.mp3"})"), ""},
        TrackerCase{"urlMissing", R"({"status":1})", ""},
        TrackerCase{"statusAsText", Reply(R"("1")", R"("http://tr.example/a.mp3")"), ""},
        TrackerCase{"statusMissing", R"({"url":"http://tr.example/a.mp3"})", ""},
        TrackerCase{"addressOfAnotherScheme", Reply("1", R"("javascript:void")"), ""},
        TrackerCase{"localFile", Reply("1", R"(["file:\/\/\/etc\/passwd"])"), ""},
        TrackerCase{"arrayAtTheTop", R"([{"status":1,"url":"http://tr.example/a.mp3"}])", ""},
        TrackerCase{"truncated", R"({"status":1,"url":["http:\/\/tr.example\/a.mp3")", ""},
        TrackerCase{"notJson", "Service Unavailable", ""},
        TrackerCase{"nulInBody",
                    std::string(R"({"status":1,"url":"http://tr.example/)") + std::string(1, '\0') +
                        R"("})",
                    ""},
        TrackerCase{"tooLarge",
                    Reply("1", R"("http://tr.example/a.mp3")")
                        .insert(1, std::string(kLargestReplyBytes, ' ')),
                    ""}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
