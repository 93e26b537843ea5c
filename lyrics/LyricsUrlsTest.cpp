/*
 * Checks the URLs character for character. A table of song names and hashes goes through
 * LyricsSearchUrl with a fixed host, and two single tests cover LyricsDownloadUrl. The cases show
 * GBK names arriving as UTF-8 escapes, and '&', '=', '#', '%' and space escaped so that no value
 * can add a query key.
 */
#include <gtest/gtest.h>

#include "lyrics/LyricsUrls.h"
#include "testing/CaseName.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

using testing::PrintTo;

using namespace literals;

struct SearchUrlCase {
    const char* name;
    Text songName;
    Text fileHash;
    // What follows "keyword=" up to the end.
    std::string expectedTail;
};

class LyricsSearchUrlCases : public ::testing::TestWithParam<SearchUrlCase> {};

TEST_P(LyricsSearchUrlCases, EncodesTheValuesAsUtf8) {
    const SearchUrlCase& c = GetParam();
    // The host and the leading parameters are the same for every case, so each row gives only what
    // follows keyword=.
    EXPECT_EQ(LyricsSearchUrl("lyrics.example:8080", c.songName, c.fileHash),
              Text("http://lyrics.example:8080/search?ver=1&man=yes&client=pc&keyword=" +
                   c.expectedTail));
}

// In QueryCharacters, '%' itself becomes %25, so a name holding %20 is sent as %2520 and is not
// decoded back into a space.
INSTANTIATE_TEST_SUITE_P(
    Table, LyricsSearchUrlCases,
    ::testing::Values(
        SearchUrlCase{"ChineseName", "晴天"_gbk, "0A3A2D6B9F1C4E8D7B6A5C4D3E2F1A0B",
                      "%E6%99%B4%E5%A4%A9&hash=0A3A2D6B9F1C4E8D7B6A5C4D3E2F1A0B&timelength=0"},
        SearchUrlCase{"Spaces", "Hey Jude", "ab", "Hey%20Jude&hash=ab&timelength=0"},
        SearchUrlCase{"QueryCharacters", "A&hash=B#C%20?=+/", "ab",
                      "A%26hash%3DB%23C%2520%3F%3D%2B%2F&hash=ab&timelength=0"},
        SearchUrlCase{"UnreservedKept", "Az09-._~", "ab", "Az09-._~&hash=ab&timelength=0"},
        SearchUrlCase{"MixedChineseAndLatin", "七里香 (Live)"_gbk, "ab",
                      "%E4%B8%83%E9%87%8C%E9%A6%99%20%28Live%29&hash=ab&timelength=0"},
        SearchUrlCase{"HostileHash", "x", "ab&keyword=y", "x&hash=ab%26keyword%3Dy&timelength=0"},
        SearchUrlCase{"EmptyValues", "", "", "&hash=&timelength=0"}),
    testing::CaseName());

TEST(LyricsDownloadUrl, SendsTheCandidateAsItCame) {
    // The id and the key hold only unreserved characters, so they come out unchanged.
    EXPECT_EQ(LyricsDownloadUrl("lyrics.example", {.id = "170937", .accessKey = "2E7B4BC0"}),
              Text("http://lyrics.example/download?ver=1&client=pc&id=170937&accesskey=2E7B4BC0"
                   "&fmt=lrc&charset=utf8"));
}

TEST(LyricsDownloadUrl, AHostileCandidateCannotAddQueryKeys) {
    // The key's '歌' has no _gbk, so its bytes are escaped as they stand, giving %E6%AD%8C.
    EXPECT_EQ(LyricsDownloadUrl("127.0.0.1:9", {.id = "1&fmt=krc", .accessKey = "k#x 歌"}),
              Text("http://127.0.0.1:9/download?ver=1&client=pc&id=1%26fmt%3Dkrc"
                   "&accesskey=k%23x%20%E6%AD%8C&fmt=lrc&charset=utf8"));
}

}  // namespace
}  // namespace melvora
