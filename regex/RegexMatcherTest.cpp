/*
 * Tests RegexMatcher on GBK subjects: the lists of matches and group texts it collects, how each
 * search option changes them, and the empty results it gives after a failed search or for numbers
 * out of range. Each parameterised suite runs one shared pattern, or a pattern of its own, through
 * a fresh matcher per case. Expected values are written in UTF-8 and converted to GBK, so they
 * compare byte for byte with what the matcher returns. Every test calls Search before reading
 * MatchCount, MatchText or SubMatchText, and the tests number both matches and groups from 1. The
 * later tests check state across calls: a second Search replaces the first, and a rejected pattern
 * leaves nothing to read.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "regex/RegexMatcher.h"
#include "regex/RegexMatcherTestSupport.h"
#include "testing/CaseName.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

using testing::PrintTo;

using namespace literals;
using namespace regex_test;

// One field pattern of the song search, with group 1 of each of its hits in ReplySubject, in
// subject order and in UTF-8.
struct FieldCase {
    const char* name;
    Text pattern;
    std::vector<std::string> expectedUtf8;
};

class FieldPatterns : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldPatterns, CollectGroupOneOfEveryHitInOrder) {
    const FieldCase& c = GetParam();
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(c.pattern, ReplySubject()));
    // Gbk turns the UTF-8 expectations into GBK, the encoding ReplySubject is built in.
    EXPECT_EQ(Group1Texts(matcher), Gbk(c.expectedUtf8));
    // After a hit the tests expect the pattern's group count here, which is one for every field
    // pattern; with no hit at all they expect 0.
    EXPECT_EQ(matcher.SubMatchCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Reply, FieldPatterns,
    ::testing::Values(
        // Caseless keys, the longer key OriSongName, and the lazy group ending at the first
        // quote, which is the escaped one: the text keeps its backslash.
        FieldCase{
            "SongName", kSongNamePattern, {R"(<em>晴天<\/em>)", "晴天", "七里香", R"(Say \)"}},
        FieldCase{"SingerName", kSingerPattern, {"周杰伦", "<EM>周</EM>杰伦", "Tom"}},
        FieldCase{"FileHash", kFileHashPattern, {"A1B2C3", "d4e5f6", "0F0F"}},
        // The quote in front of the key keeps AlbumID out.
        FieldCase{"ID", kIdPattern, {"101", "102", "103"}}),
    testing::CaseName());

// Matching is caseless, yet the whole match keeps the subject's own letters, such as "id" from the
// lower-case record.
TEST(RegexMatcher, MatchTextIsTheWholeMatchAsTheSubjectWritesIt) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(kIdPattern, ReplySubject()));
    EXPECT_EQ(MatchTexts(matcher),
              (std::vector<Text>{R"("ID":"101")", R"("id":"102")", R"("ID":"103")"}));
}

// A page written in UTF-8 and the charset name expected in group 1 of the first match; an empty
// name means no match at all.
struct CharsetCase {
    const char* name;
    std::string pageUtf8;
    std::string expectedName;
};

class CharsetPattern : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetPattern, FindsTheDeclaredName) {
    const CharsetCase& c = GetParam();
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(kCharsetPattern, GbkFromUtf8(c.pageUtf8)));
    // With no match, SubMatchText(1, 1) is empty text, so the empty expectations below check that
    // nothing matched.
    EXPECT_EQ(matcher.SubMatchText(1, 1), Text(c.expectedName));
}

// In the pattern, ".+?" after "<meta" never crosses a line feed, even one after a carriage return,
// so the line-feed cases find no name. In LaterMetaOnOneLine the first tag has no charset on its
// line, so the match begins at the second tag.
INSTANTIATE_TEST_SUITE_P(
    Pages, CharsetPattern,
    ::testing::Values(
        CharsetCase{"HttpEquiv",
                    R"(<html><head><meta http-equiv="Content-Type" content="text/html; )"
                    R"(charset=utf-8"></head>)",
                    "utf-8"},
        CharsetCase{"UpperCaseKeptAsWritten",
                    R"(<META HTTP-EQUIV="content-type" CONTENT="text/html; CHARSET=UTF-8">)",
                    "UTF-8"},
        CharsetCase{"QuoteBeforeName", R"(<meta charset="gb2312">)", "gb2312"},
        CharsetCase{"LineFeedBetweenMetaAndCharset", "<meta\ncharset=utf-8>", ""},
        CharsetCase{"CrLfBetweenMetaAndCharset", "<meta\r\ncharset=utf-8>", ""},
        CharsetCase{"LaterMetaOnOneLine",
                    "<meta name=\"x\">\n<meta http-equiv=y content=\"charset=big5\">", "big5"},
        // \w is ASCII only: Chinese letters neither form the name nor end it early.
        CharsetCase{"ChineseIsNotAWordCharacter", "<meta 字符集 charset=中文>", ""},
        CharsetCase{"NameEndsAtChinese", "<meta charset=utf-8中文>", "utf-8"},
        CharsetCase{"NoMetaTag", R"({"status":1,"data":[]})", ""}),
    testing::CaseName());

// Options are handed to Search unchanged, so one table can cover case, anchoring and single-match
// runs.
struct MatchListCase {
    const char* name;
    std::string patternUtf8;
    std::string subjectUtf8;
    RegexSearchOptions options;
    std::vector<std::string> expectedUtf8;
};

class MatchLists : public ::testing::TestWithParam<MatchListCase> {};

TEST_P(MatchLists, HoldEveryMatchFromLeftToRight) {
    const MatchListCase& c = GetParam();
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(GbkFromUtf8(c.patternUtf8), GbkFromUtf8(c.subjectUtf8), c.options));
    EXPECT_EQ(MatchTexts(matcher), Gbk(c.expectedUtf8));
}

// Only multiline is set; the other options keep the values kDefaults has.
constexpr RegexSearchOptions kSingleLine{.multiline = false};

INSTANTIATE_TEST_SUITE_P(
    Semantics, MatchLists,
    ::testing::Values(
        MatchListCase{"WordIsAsciiOnly", R"(\w+)", "abc中文def_9", kDefaults, {"abc", "def_9"}},
        MatchListCase{"NonWordTakesChinese", R"([^\w]+)", "ab中文cd", kDefaults, {"中文"}},
        MatchListCase{"DotSkipsLineFeedOnly", "a.b", "a\nb a\rb a.b", kDefaults, {"a\rb", "a.b"}},
        MatchListCase{"AnchorsAtEveryLine",
                      R"(^\w+$)",
                      "one\ntwo\nthree",
                      kDefaults,
                      {"one", "two", "three"}},
        MatchListCase{"AnchorsAtSubjectOnly", R"(^\w+$)", "one\ntwo", kSingleLine, {}},
        MatchListCase{"CaretAtSubjectStartOnly", R"(^\w+)", "one\ntwo", kSingleLine, {"one"}},
        MatchListCase{"DollarIgnoresFinalLineFeedWithoutMultiline", "x$", "x\n", kSingleLine, {}},
        MatchListCase{
            "CaselessByDefault", "song", "Song SONG song", kDefaults, {"Song", "SONG", "song"}},
        MatchListCase{"CaseSensitive", "song", "Song SONG song", kCaseSensitive, {"song"}},
        MatchListCase{"FirstOnlyWithoutGlobal", R"(\d+)", "1 22 333", kFirstOnly, {"1"}},
        MatchListCase{
            "ChineseIsOneCharacterToThePattern", "^..$", "中文\nab\n中", kDefaults, {"中文", "ab"}},
        // Empty matches step on one character each: never inside a two-byte character, and
        // once at the very end.
        MatchListCase{"EmptyMatchesOverChinese", "x*", "中文", kDefaults, {"", "", ""}},
        MatchListCase{"EmptyThenNonEmpty", "x*", "a中x", kDefaults, {"", "", "x", ""}},
        // After an empty match a non-empty one at the same place is tried before moving on.
        MatchListCase{
            "NonEmptyRetriedWhereEmptyMatched", "a??", "aa", kDefaults, {"", "a", "", "a", ""}},
        MatchListCase{"RepeatedChinese", "中*", "中中a", kDefaults, {"中中", "", ""}},
        MatchListCase{"EmptyPatternOnEmptySubject", "", "", kDefaults, {""}},
        MatchListCase{"NothingFound", "zzz", "abc", kDefaults, {}}),
    testing::CaseName());

// Search returns true because the pattern was accepted, even though nothing in the subject matched
// it.
TEST(RegexMatcher, SubjectWithoutMatchesSearchesTrueWithNothingToRead) {
    RegexMatcher matcher;
    EXPECT_TRUE(matcher.Search(kSongNamePattern, R"({"status":0})"));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.MatchText(1), Text());
    EXPECT_EQ(matcher.SubMatchText(1, 1), Text());
}

// The unclosed group makes the pattern fail to compile. Every reader, ReplaceMatches included,
// then gives empty text.
TEST(RegexMatcher, RejectedPatternFailsSilently) {
    RegexMatcher matcher;
    EXPECT_FALSE(matcher.Search("(abc", "abc (abc"));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.MatchText(1), Text());
    EXPECT_EQ(matcher.SubMatchText(1, 1), Text());
    EXPECT_EQ(matcher.ReplaceMatches("x"), Text());
    // The pattern was set before it was found wanting.
    EXPECT_EQ(matcher.GetPattern(), Text("(abc"));
}

// The three earlier matches must not survive a rejected pattern, or callers would read results of
// the old search.
TEST(RegexMatcher, FailedSearchDropsTheEarlierMatches) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(kIdPattern, ReplySubject()));
    ASSERT_EQ(matcher.MatchCount(), 3);
    EXPECT_FALSE(matcher.Search("[unclosed", ReplySubject()));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchText(1, 1), Text());
}

// The matcher is const, so every reader used here works on a const matcher. The position argument
// is still overwritten, to -2, when there is no match.
TEST(RegexMatcher, BeforeAnySearchEverythingIsEmpty) {
    const RegexMatcher matcher;
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.GetPattern(), Text());
    EXPECT_EQ(matcher.ReplaceMatches("x"), Text());
    int32_t position = 123;
    EXPECT_EQ(matcher.MatchText(1, &position), Text());
    EXPECT_EQ(position, -2);
}

// In "cd=x", "x" fails "\d", so only "ab=1" matches and MatchText(2) is empty.
TEST(RegexMatcher, SecondSearchDiscardsTheFirst) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(kSongNamePattern, ReplySubject()));
    ASSERT_EQ(matcher.MatchCount(), 4);
    ASSERT_TRUE(matcher.Search(R"((\w)(\w)=(\d))", "ab=1 cd=x"));
    EXPECT_EQ(matcher.MatchCount(), 1);
    EXPECT_EQ(matcher.SubMatchCount(), 3);
    EXPECT_EQ(matcher.MatchText(1), Text("ab=1"));
    EXPECT_EQ(matcher.SubMatchText(1, 3), Text("1"));
    EXPECT_EQ(matcher.MatchText(2), Text());
    EXPECT_EQ(matcher.GetPattern(), Text(R"((\w)(\w)=(\d))"));
}

// Zero, negative and count-plus-one numbers all give empty text for both matches and groups. The
// last check reads group 2 of "34".
TEST(RegexMatcher, NumbersOutOfRangeGiveEmptyText) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(R"((\d)(\d))", "12 34"));
    ASSERT_EQ(matcher.MatchCount(), 2);
    for (const int32_t n : {-1, 0, 3}) {
        EXPECT_EQ(matcher.MatchText(n), Text()) << "match " << n;
        EXPECT_EQ(matcher.SubMatchText(n, 1), Text()) << "match " << n;
    }
    for (const int32_t g : {-1, 0, 3}) {
        EXPECT_EQ(matcher.SubMatchText(1, g), Text()) << "group " << g;
    }
    EXPECT_EQ(matcher.SubMatchText(2, 2), Text("4"));
}

// On "b", group 1 takes no part in the match. It reads as empty text, while the group count stays
// 2.
TEST(RegexMatcher, GroupThatTookNoPartIsEmpty) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search("(a)|(b)", "b"));
    EXPECT_EQ(matcher.SubMatchCount(), 2);
    EXPECT_EQ(matcher.SubMatchText(1, 1), Text());
    EXPECT_EQ(matcher.SubMatchText(1, 2), Text("b"));
}

// Each row reads the ID matcher at the song matcher's row number. The ID matcher has fewer
// matches, so row 2 must give empty text.
TEST(RegexMatcher, ShorterMatchListGivesEmptyFieldsForLaterRows) {
    // The song search walks the song-name count while reading the other matchers.
    const Text reply = R"({"SongName":"a","ID":"1"},{"SongName":"b"})";
    RegexMatcher songs;
    RegexMatcher ids;
    ASSERT_TRUE(songs.Search(kSongNamePattern, reply));
    ASSERT_TRUE(ids.Search(kIdPattern, reply));
    ASSERT_EQ(songs.MatchCount(), 2);
    EXPECT_EQ(ids.SubMatchText(1, 1), Text("1"));
    EXPECT_EQ(ids.SubMatchText(2, 1), Text());
}

}  // namespace
}  // namespace melvora
