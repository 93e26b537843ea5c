// The lyrics a play-data reply may carry, read as JSON.

#include <gtest/gtest.h>

#include <string>

#include "search/PlayDataLyrics.h"
#include "testing/CaseName.h"

namespace melvora {
namespace {

struct LyricsCase {
    std::string name;
    std::string reply;
    std::string lyrics;
};

using testing::PrintTo;

class PlayDataLyricsTest : public ::testing::TestWithParam<LyricsCase> {};

TEST_P(PlayDataLyricsTest, DecodesTheLyricsOrGivesNone) {
    EXPECT_EQ(LyricsOfPlayData(GetParam().reply), GetParam().lyrics);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayDataLyricsTest,
    ::testing::Values(
        LyricsCase{
            "EscapesDecoded",
            R"({"status":1,"data":{"play_url":"","lyrics":"[00:01.00]\u4f60\u597d\r\n[00:02.00]a\/b"}})",
            "[00:01.00]\xe4\xbd\xa0\xe5\xa5\xbd\r\n[00:02.00]a/b"},
        LyricsCase{"NoLyricsKey", R"({"status":1,"data":{"play_url":"http:\/\/h\/a.mp3"}})", ""},
        LyricsCase{"LyricsNotAString", R"({"status":1,"data":{"lyrics":12}})", ""},
        LyricsCase{"DataAnArray", R"({"status":0,"err_code":20010,"data":["lyrics"]})", ""},
        LyricsCase{"Truncated", R"({"status":1,"data":{"lyrics":"[00:01.00]cut)", ""},
        LyricsCase{"NotJson", R"(<html>"lyrics"</html>)", ""},
        LyricsCase{"LyricsOutsideData", R"({"lyrics":"x","data":{}})", ""},
        // Refused before it is parsed, however valid: no reply nests that deep.
        LyricsCase{
            "NestedTooDeep",
            R"({"data":{"lyrics":"x","n":)" + std::string(20, '[') + std::string(20, ']') + "}}",
            ""}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
