/*
 * Table tests feed whole reply bodies to ParseSongInfoReply and compare both the outcome and the
 * address. Expected addresses are written as UTF-8 and converted with GbkFromUtf8 before
 * comparing, because the parser returns GBK text. RealShapes holds replies shaped like the
 * service's. BadShapes holds bodies that must fall back to a backup or give None.
 */
#include <gtest/gtest.h>

#include <string>

#include "search/ReplyJson.h"
#include "search/SongInfoReply.h"
#include "testing/CaseName.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

// `name` becomes the test name through CaseName and is what PrintTo shows.
struct SongInfoCase {
    const char* name;
    std::string body;
    SongInfoOutcome outcome;
    // UTF-8; empty when no address is expected.
    std::string address;
};
using testing::PrintTo;

// A reply of the real shape around the fields a case sets.
std::string Reply(const std::string& fields) {
    // The caller's fields go last, just before the closing brace, so they must not end in a comma.
    return R"({"fileHead":100,"q":0,"fileSize":4050117,"fileName":"Singer - Song","hash":"E4",)"
           R"("bitRate":128,"privilege":8,"timeLength":253,"error":"",)" +
           fields + "}";
}

// `url` and `backups` are pasted in as raw JSON text, so a case can pass null, a number, an object
// or a quoted string as it stands.
std::string Success(const std::string& url, const std::string& backups) {
    return Reply(R"("status":1,"errcode":0,"url":)" + url + R"(,"backup_url":)" + backups);
}

// A successful reply padded with one long string up to exactly `size` bytes.
std::string PaddedTo(std::size_t size) {
    // The 2 subtracted below are the closing quote and brace: for a size of 100 and a 60-byte
    // start, 38 'x' follow and the body is exactly 100 bytes. `size` must be at least start.size()
    // + 2.
    const std::string start = R"({"status":1,"errcode":0,"url":"http://a.example/s.mp3","pad":")";
    return start + std::string(size - start.size() - 2, 'x') + "\"}";
}

// Short names that keep the table rows on few lines.
constexpr auto kFound = SongInfoOutcome::Found;
constexpr auto kNone = SongInfoOutcome::None;

// The fixture is empty: each case carries its body and its expected result.
class SongInfoReplyCases : public ::testing::TestWithParam<SongInfoCase> {};

TEST_P(SongInfoReplyCases, GivesTheAddressOrNone) {
    const SongInfoResult result = ParseSongInfoReply(GetParam().body);
    EXPECT_EQ(result.outcome, GetParam().outcome);
    EXPECT_EQ(result.address, GbkFromUtf8(GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(
    RealShapes, SongInfoReplyCases,
    ::testing::Values(
        SongInfoCase{
            "urlWithEscapedSlashes",
            Success(R"("http:\/\/fs.example\/202412\/a.mp3")", R"(["http:\/\/bk.example\/a.mp3"])"),
            kFound, "http://fs.example/202412/a.mp3"},
        SongInfoCase{"emptyUrlTakesTheFirstBackup",
                     Success(R"("")", R"(["http:\/\/bk1.example\/a.mp3","http://bk2.example/"])"),
                     kFound, "http://bk1.example/a.mp3"},
        SongInfoCase{"notServed", Success(R"("")", "[]"), kNone, ""},
        SongInfoCase{
            "tooFrequent",
            R"({"status":0,"errcode":1002,"error":"\u8bf7\u6c42\u8fc7\u4e8e\u9891\u7e41"})",
            SongInfoOutcome::TooFrequent, ""},
        SongInfoCase{"otherError", R"({"status":0,"errcode":30020,"error":"not found"})", kNone,
                     ""},
        SongInfoCase{"httpsInCapitals", Success(R"("HTTPS://fs.example/a.mp3")", "[]"), kFound,
                     "HTTPS://fs.example/a.mp3"},
        SongInfoCase{"unicodeEscapes", Success(R"("http://fs.example/\u6674\u7a7a.mp3")", "[]"),
                     kFound, "http://fs.example/晴空.mp3"},
        SongInfoCase{"nullUrlTakesTheBackup", Success("null", R"(["http://bk.example/a.mp3"])"),
                     kFound, "http://bk.example/a.mp3"},
        SongInfoCase{"noBackupKey", Reply(R"("status":1,"errcode":0,"url":"http://a.example/")"),
                     kFound, "http://a.example/"},
        SongInfoCase{"asLargeAsAllowed", PaddedTo(kLargestReplyBytes), kFound,
                     "http://a.example/s.mp3"}),
    testing::CaseName());

INSTANTIATE_TEST_SUITE_P(
    BadShapes, SongInfoReplyCases,
    ::testing::Values(
        SongInfoCase{"ftpUrlFallsBackToTheBackup",
                     Success(R"("ftp://fs.example/a.mp3")", R"(["http://bk.example/a.mp3"])"),
                     kFound, "http://bk.example/a.mp3"},
        SongInfoCase{"localFile", Success(R"("file:\/\/\/etc\/passwd")", "[]"), kNone, ""},
        SongInfoCase{"relativeUrl", Success(R"("\/media\/a.mp3")", "[]"), kNone, ""},
        SongInfoCase{"nulInUrl", Success(R"("http://a.example/\u0000x")", "[]"), kNone, ""},
        SongInfoCase{"numberForUrl", Success("12345", R"(["http://bk.example/a.mp3"])"), kNone, ""},
        SongInfoCase{"objectForUrl", Success(R"({"u":"http://a.example/"})", "[]"), kNone, ""},
        SongInfoCase{"stringForBackups", Success(R"("")", R"("http://bk.example/a.mp3")"), kNone,
                     ""},
        SongInfoCase{"numberInBackups", Success(R"("")", R"([7,"http://bk.example/a.mp3"])"), kNone,
                     ""},
        SongInfoCase{"errcodeAsText",
                     Reply(R"("status":1,"errcode":"0","url":"http://a.example/")"), kNone, ""},
        SongInfoCase{"tooFrequentAsText", R"({"status":0,"errcode":"1002"})", kNone, ""},
        SongInfoCase{"statusMissing", R"({"errcode":0,"url":"http://a.example/"})", kNone, ""},
        SongInfoCase{"statusZero", R"({"status":0,"errcode":0,"url":"http://a.example/"})", kNone,
                     ""},
        SongInfoCase{"statusAsFloat", R"({"status":1.0,"errcode":0,"url":"http://a.example/"})",
                     kNone, ""},
        SongInfoCase{"arrayAtTheTop", R"([{"status":1,"errcode":0,"url":"http://a.example/"}])",
                     kNone, ""},
        SongInfoCase{"truncated", R"({"status":1,"errcode":0,"url":"http:\/\/fs.exam)", kNone, ""},
        SongInfoCase{"cutAfterTheUrl", R"({"status":1,"errcode":0,"url":"http://a.example/",)",
                     kNone, ""},
        SongInfoCase{"htmlPage", "<html><body>502 Bad Gateway</body></html>", kNone, ""},
        SongInfoCase{"empty", "", kNone, ""},
        SongInfoCase{"invalidUtf8", Success("\"http://a.example/\xff\xfe\"", "[]"), kNone, ""},
        SongInfoCase{"oneByteTooLarge", PaddedTo(kLargestReplyBytes + 1), kNone, ""},
        SongInfoCase{"deeplyNested", std::string(100000, '[') + std::string(100000, ']'), kNone,
                     ""}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
