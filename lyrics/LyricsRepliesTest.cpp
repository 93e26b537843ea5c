/*
 * Feeds the two reply parsers and LyricsFileText tables of service-shaped replies and checks exact
 * results, empty ones included. The tables cover the accepted id and accesskey types, JSON
 * escapes, malformed and cut JSON, the size limit and nesting depth. They also cover Base64
 * content in its forms, and line-end and byte order mark handling.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "lyrics/LyricsReplies.h"
#include "testing/CaseName.h"

namespace melvora {

// Found by GoogleTest through the candidate's namespace.
void PrintTo(const LyricsCandidate& candidate, std::ostream* out) {
    *out << "{id " << candidate.id << ", accesskey " << candidate.accessKey << "}";
}

namespace {

using testing::PrintTo;

// A search reply shaped like the service's, around the given candidates array.
std::string SearchReply(std::string_view candidates) {
    // The fields other than candidates are filler the parser ignores, so each case differs only in
    // the candidates array.
    return R"({"status":200,"info":"OK","errcode":200,"errmsg":"OK","keyword":"x","proposal":"1",)"
           R"("has_complete_right":0,"ugc":0,"ugccount":0,"expire":0,"candidates":)" +
           std::string(candidates) + R"(,"ugccandidates":[],"artists":[]})";
}

// The reply cut short by `count` bytes, as a connection that broke off leaves it.
std::string WithoutLast(std::string reply, std::size_t count) {
    // `count` must not exceed the reply's size; the cut removes the closing brackets and leaves
    // JSON that never ends.
    reply.resize(reply.size() - count);
    return reply;
}

struct SearchCase {
    const char* name;
    std::string reply;
    std::optional<LyricsCandidate> expected;
};

class SearchReplyCases : public ::testing::TestWithParam<SearchCase> {};

// Comparing the optionals checks both that a candidate was found and that its id and accesskey are
// exactly the expected ones.
TEST_P(SearchReplyCases, GivesTheFirstCandidateOrNothing) {
    const SearchCase& c = GetParam();
    EXPECT_EQ(ParseLyricsSearchReply(c.reply), c.expected);
}

const std::optional<LyricsCandidate> kNone = std::nullopt;

// The id may be a string or an integer, up to 18446744073709551615, but not a fraction, boolean or
// null. The key 'accesskey' is matched with its case. The outer object, the candidates array and
// the candidate object count toward the sixteen levels, while quotes and brackets inside strings
// do not. Trailing bytes, a top-level array or a string that is not UTF-8 refuse the whole reply.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchReplyCases,
    ::testing::Values(
        SearchCase{
            "IdAsString",
            SearchReply(R"([{"id":"170937","accesskey":"2E7B4BC0","song":"s","duration":1}])"),
            LyricsCandidate{"170937", "2E7B4BC0"}},
        SearchCase{"IdAsNumber", SearchReply(R"([{"id":170937,"accesskey":"K"}])"),
                   LyricsCandidate{"170937", "K"}},
        SearchCase{"IdAsLargestUnsigned",
                   SearchReply(R"([{"id":18446744073709551615,"accesskey":"K"}])"),
                   LyricsCandidate{"18446744073709551615", "K"}},
        SearchCase{"OnlyTheFirstCandidateCounts",
                   SearchReply(R"([{"id":"1","accesskey":"A"},{"id":"2","accesskey":"B"}])"),
                   LyricsCandidate{"1", "A"}},
        SearchCase{"EscapesAreDecoded", SearchReply(R"([{"id":"\u0031\/2","accesskey":"\u6b4c"}])"),
                   LyricsCandidate{"1/2", "歌"}},
        SearchCase{"NoCandidates", SearchReply("[]"), kNone},
        SearchCase{"CandidatesMissing", R"({"status":404,"info":"no result"})", kNone},
        SearchCase{"CandidatesAnObject", SearchReply(R"({"id":"1","accesskey":"A"})"), kNone},
        SearchCase{"CandidatesNull", SearchReply("null"), kNone},
        SearchCase{"FirstCandidateNotAnObject", SearchReply(R"(["1",{"id":"2","accesskey":"B"}])"),
                   kNone},
        SearchCase{"IdMissing", SearchReply(R"([{"accesskey":"A"}])"), kNone},
        SearchCase{"IdEmpty", SearchReply(R"([{"id":"","accesskey":"A"}])"), kNone},
        SearchCase{"IdFractional", SearchReply(R"([{"id":1.5,"accesskey":"A"}])"), kNone},
        SearchCase{"IdTrue", SearchReply(R"([{"id":true,"accesskey":"A"}])"), kNone},
        SearchCase{"IdNull", SearchReply(R"([{"id":null,"accesskey":"A"}])"), kNone},
        SearchCase{"AccessKeyMissing", SearchReply(R"([{"id":"1"}])"), kNone},
        SearchCase{"AccessKeyEmpty", SearchReply(R"([{"id":"1","accesskey":""}])"), kNone},
        SearchCase{"AccessKeyANumber", SearchReply(R"([{"id":"1","accesskey":42}])"), kNone},
        SearchCase{"AccessKeyInOtherCase", SearchReply(R"([{"id":"1","accessKey":"A"}])"), kNone},
        SearchCase{
            "BracketsInStringsDoNotCountAsNesting",
            SearchReply(R"([{"id":"1","accesskey":"\"[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{{{"}])"),
            LyricsCandidate{"1", R"("[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{{{)"}},
        SearchCase{"SixteenLevelsDeep",
                   SearchReply(R"([{"id":"1","accesskey":"A","x":[[[[[[[[[[[[[0]]]]]]]]]]]]]}])"),
                   LyricsCandidate{"1", "A"}},
        SearchCase{"SeventeenLevelsDeep",
                   SearchReply(R"([{"id":"1","accesskey":"A","x":[[[[[[[[[[[[[[0]]]]]]]]]]]]]]}])"),
                   kNone},
        SearchCase{"NotJson", "<html><body>502 Bad Gateway</body></html>", kNone},
        SearchCase{"Empty", "", kNone},
        SearchCase{"CutShort", WithoutLast(SearchReply(R"([{"id":"1","accesskey":"A"}])"), 12),
                   kNone},
        SearchCase{"TrailingGarbage", SearchReply(R"([{"id":"1","accesskey":"A"}])") + "}", kNone},
        SearchCase{"TopLevelArray", R"([{"candidates":[{"id":"1","accesskey":"A"}]}])", kNone},
        SearchCase{"InvalidUtf8InAString",
                   SearchReply("[{\"id\":\"1\",\"accesskey\":\"\xC7\xE7\"}]"), kNone}),
    testing::CaseName());

struct DownloadCase {
    const char* name;
    std::string reply;
    std::optional<std::string> expected;
};

class DownloadReplyCases : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(DownloadReplyCases, GivesTheDecodedLyricsOrNothing) {
    const DownloadCase& c = GetParam();
    EXPECT_EQ(ParseLyricsDownloadReply(c.reply), c.expected);
}

std::string DownloadReply(std::string_view contentJson) {
    return R"({"status":200,"info":"OK","error_code":0,"fmt":"lrc","contenttype":0,)"
           R"("_source":"x","charset":"utf8","content":)" +
           std::string(contentJson) + R"(,"id":"170937"})";
}

// The parser keeps these CR LF line ends; only LyricsFileText changes them.
const std::string kLyrics = "[ti:晴天]\r\n[00:01.00]故事的小黄花\r\n";
// kLyrics in Base64; it holds a '/', which JSON may send escaped.
const std::string kLyricsBase64 = "W3RpOuaZtOWkqV0NClswMDowMS4wMF3mlYXkuovnmoTlsI/pu4ToirENCg==";

// JSON escapes such as \/ and \r\n are decoded before Base64 decoding, which skips the line
// breaks. The parser keeps a leading byte order mark and CR LF for the file step. Content gives
// nothing when it is missing, not a string, not Base64, decodes to nothing, or decodes to bytes
// that are not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadReplyCases,
    ::testing::Values(
        DownloadCase{"Plain", DownloadReply('"' + kLyricsBase64 + '"'), kLyrics},
        DownloadCase{
            "SlashEscaped",
            DownloadReply(R"("W3RpOuaZtOWkqV0NClswMDowMS4wMF3mlYXkuovnmoTlsI\/pu4ToirENCg==")"),
            kLyrics},
        DownloadCase{
            "Base64WrappedWithCrLf",
            DownloadReply(
                R"("W3RpOuaZtOWkqV0NClsw\r\nMDowMS4wMF3mlYXkuovnmoTlsI/pu4ToirENCg==\r\n")"),
            kLyrics},
        DownloadCase{"ByteOrderMarkKeptForTheFileStep",
                     DownloadReply(R"("77u/WzAwOjAxLjAwXWENCg==")"), "\xEF\xBB\xBF[00:01.00]a\r\n"},
        DownloadCase{"ContentEmpty", DownloadReply(R"("")"), std::nullopt},
        DownloadCase{"ContentMissing", R"({"status":200,"info":"OK","fmt":"lrc"})", std::nullopt},
        DownloadCase{"ContentANumber", DownloadReply("12"), std::nullopt},
        DownloadCase{"ContentAnArray", DownloadReply("[\"" + kLyricsBase64 + "\"]"), std::nullopt},
        DownloadCase{"ContentNotBase64", DownloadReply(R"("[00:01.00]a")"), std::nullopt},
        DownloadCase{"ContentOnlyPaddingAndBlanks", DownloadReply(R"("\r\n")"), std::nullopt},
        DownloadCase{"ContentNotUtf8", DownloadReply(R"("x+fM7A==")"), std::nullopt},
        DownloadCase{"NotJson", "HTTP error", std::nullopt},
        DownloadCase{"CutShort", WithoutLast(DownloadReply('"' + kLyricsBase64 + '"'), 20),
                     std::nullopt},
        DownloadCase{"TopLevelString", '"' + kLyricsBase64 + '"', std::nullopt}),
    testing::CaseName());

// A reply of exactly kLargestLyricsReply bytes is still read, so the limit is inclusive. The
// padding blanks are JSON whitespace after the object and change nothing else.
TEST(LyricsReplySize, AReplyOverTheLimitIsRefusedUnread) {
    // The same valid reply padded with blanks to the limit and one byte past it.
    std::string reply = SearchReply(R"([{"id":"1","accesskey":"A"}])");
    reply.resize(kLargestLyricsReply, ' ');
    EXPECT_EQ(ParseLyricsSearchReply(reply), (LyricsCandidate{"1", "A"}));
    reply += ' ';
    EXPECT_EQ(ParseLyricsSearchReply(reply), std::nullopt);

    std::string download = DownloadReply('"' + kLyricsBase64 + '"');
    download.resize(kLargestLyricsReply + 1, ' ');
    EXPECT_EQ(ParseLyricsDownloadReply(download), std::nullopt);
}

TEST(LyricsReplySize, DeepNestingIsRefusedBeforeParsing) {
    // With the limit of 4194304 bytes, depth is 2097052, so the brackets take 4194104 bytes and
    // the whole reply 4194119. That stays under the limit, leaving depth as the only reason to
    // refuse.
    const std::size_t depth = kLargestLyricsReply / 2 - 100;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    EXPECT_EQ(ParseLyricsSearchReply(R"({"candidates":)" + nested + "}"), std::nullopt);
    // This reply is exactly at the limit and unclosed, so it passes the size check and is still
    // refused.
    EXPECT_EQ(ParseLyricsSearchReply(std::string(kLargestLyricsReply, '[')), std::nullopt);
    EXPECT_EQ(ParseLyricsDownloadReply(R"({"content":)" + nested + "}"), std::nullopt);
}

struct FileTextCase {
    const char* name;
    std::string lyrics;
    std::string expected;
};

class LyricsFileTextCases : public ::testing::TestWithParam<FileTextCase> {};

// Each expected text is also fed back in, checking that a second pass leaves it unchanged.
TEST_P(LyricsFileTextCases, EndsLinesWithLf) {
    const FileTextCase& c = GetParam();
    EXPECT_EQ(LyricsFileText(c.lyrics), c.expected);
    EXPECT_EQ(LyricsFileText(c.expected), c.expected) << "a second pass changed the text";
}

// Only CR is rewritten: LF stays, LF followed by CR is two line ends, and blank lines keep their
// count. A byte order mark is dropped at the start only.
INSTANTIATE_TEST_SUITE_P(
    Table, LyricsFileTextCases,
    ::testing::Values(
        FileTextCase{"CrLf", kLyrics, "[ti:晴天]\n[00:01.00]故事的小黄花\n"},
        FileTextCase{"LoneCr", "[00:01.00]a\r[00:02.00]b\r", "[00:01.00]a\n[00:02.00]b\n"},
        FileTextCase{"LfKept", "[00:01.00]a\n[00:02.00]b", "[00:01.00]a\n[00:02.00]b"},
        FileTextCase{"CrBeforeCrLf", "a\r\r\nb", "a\n\nb"},
        FileTextCase{"LfCrIsTwoLineEnds", "a\n\rb", "a\n\nb"},
        FileTextCase{"BlankLinesKept", "a\r\n\r\n\r\nb", "a\n\n\nb"},
        FileTextCase{"ByteOrderMarkDropped", "\xEF\xBB\xBF[ar:x]\r\n", "[ar:x]\n"},
        FileTextCase{"ByteOrderMarkInsideKept", "a\xEF\xBB\xBF\r\n", "a\xEF\xBB\xBF\n"},
        FileTextCase{"Empty", "", ""}, FileTextCase{"OnlyACr", "\r", "\n"}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
