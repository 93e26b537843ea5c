// What a matcher keeps between calls: the positions it reports, copies and moves.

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

using namespace literals;
using namespace regex_test;
using testing::PrintTo;

// `expectedPosition` is a 0-based byte offset into the GBK subject, or -2 when nothing is found.
struct PositionCase {
    const char* name;
    std::string patternUtf8;
    std::string subjectUtf8;
    RegexSearchOptions options;
    int32_t match;
    int32_t group;  // 0: MatchText
    std::string expectedTextUtf8;
    int32_t expectedPosition;
};

class Positions : public ::testing::TestWithParam<PositionCase> {};

// The position starts at 123, so a call that never writes it fails the check.
TEST_P(Positions, AreByteOffsetsFoundFromTheCharacterIndex) {
    const PositionCase& c = GetParam();
    RegexMatcher matcher;
    // In the GBK subject a Chinese character takes two bytes and an ASCII one takes a single byte.
    ASSERT_TRUE(matcher.Search(GbkFromUtf8(c.patternUtf8), GbkFromUtf8(c.subjectUtf8), c.options));
    int32_t position = 123;
    const Text text = c.group == 0 ? matcher.MatchText(c.match, &position)
                                   : matcher.SubMatchText(c.match, c.group, &position);
    EXPECT_EQ(text, GbkFromUtf8(c.expectedTextUtf8));
    EXPECT_EQ(position, c.expectedPosition);
}

// SecondMatch traced: "中1中2" has GBK bytes 中 0–1, 1 at 2, 中 3–4 and 2 at 5. Match 2 starts at
// character index 3, so the search starts at 1-based position 3, which is byte 2. It steps 1, 中,
// 2, finds the text at position 6 and reports 5. In StartInsideTwoByteCharacter, position 4 is
// byte 3, the second byte of 中.
INSTANTIATE_TEST_SUITE_P(
    Subjects, Positions,
    ::testing::Values(
        PositionCase{"AsciiOnly", "b+", "aabbb", kDefaults, 1, 0, "bbb", 2},
        // Character index 2, byte offset 3.
        PositionCase{"AfterChinese", "ab", "中 ab", kDefaults, 1, 0, "ab", 3},
        PositionCase{"ChineseMatch", "文+", "a中文文", kDefaults, 1, 0, "文文", 3},
        // The group is looked for from its match's start: 晴 is character 5, byte 6.
        PositionCase{"GroupAfterChinese", R"re(x="(.*?)")re", "歌 x=\"晴天\"", kDefaults, 1, 1,
                     "晴天", 6},
        PositionCase{"SecondMatch", R"(\d)", "中1中2", kDefaults, 2, 0, "2", 5},
        // The search starts one byte before the character index; inside a two-byte character
        // it steps over pairs that are not characters and can miss the text.
        PositionCase{"StartInsideTwoByteCharacter", "ab", "ab中文ab", kDefaults, 2, 0, "ab", -2},
        // Ignoring case, the lookup takes the first occurrence in any case from its start...
        PositionCase{"CaselessFindsEarlierOccurrence", "ab", "中中中 AB ab", kDefaults, 2, 0, "ab",
                     7},
        // ...and with case respected only the exact text.
        PositionCase{"CaseSensitiveFindsExactText", "ab", "中中中 Ab ab", kCaseSensitive, 1, 0,
                     "ab", 10},
        PositionCase{"NoSuchMatch", "zz", "中ab", kDefaults, 1, 0, "", -2},
        PositionCase{"NoSuchGroup", "(a)", "中ab", kDefaults, 1, 2, "", -2}),
    testing::CaseName());

// Passing a position pointer changes only what is written through it, never the returned text.
TEST(RegexMatcher, PositionDoesNotChangeTheText) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(kSingerPattern, ReplySubject()));
    int32_t position = 0;
    EXPECT_EQ(matcher.SubMatchText(2, 1, &position), matcher.SubMatchText(2, 1));
    EXPECT_EQ(matcher.MatchText(3, &position), matcher.MatchText(3));
}

// A copy shares the engine and match list through shared pointers but holds its own copy of the
// subject. Search resets the original's pointers instead of changing the shared objects, so the
// copies keep the reply.
TEST(RegexMatcher, CopySharesResultsAndKeepsItsOwnSubject) {
    RegexMatcher original;
    ASSERT_TRUE(original.Search(kSingerPattern, ReplySubject()));
    // Seeded with -2 so that ASSERT_GE proves a found position was written.
    int32_t tomPosition = -2;
    const Text tomMatch = original.MatchText(3, &tomPosition);
    ASSERT_EQ(tomMatch, Text(R"(SingerName":"Tom")"));
    ASSERT_GE(tomPosition, 0);
    const RegexMatcher copy(original);
    RegexMatcher assigned;
    assigned = original;

    // The original moves on to a shorter subject; the copies still read the reply.
    ASSERT_TRUE(original.Search("(x)", "x"));
    // The cast adds const, so both pointers share the type the initializer list needs.
    for (const RegexMatcher* matcher : {&copy, const_cast<const RegexMatcher*>(&assigned)}) {
        EXPECT_EQ(Group1Texts(*matcher), Gbk({"周杰伦", "<EM>周</EM>杰伦", "Tom"}));
        EXPECT_EQ(matcher->GetPattern(), kSingerPattern);
        int32_t position = 0;
        EXPECT_EQ(matcher->MatchText(3, &position), tomMatch);
        // Positions agree because the copy still has the same subject to look in.
        EXPECT_EQ(position, tomPosition);
    }
    EXPECT_EQ(MatchTexts(original), std::vector<Text>{"x"});
}

TEST(RegexMatcher, MovedMatcherKeepsTheResults) {
    RegexMatcher original;
    ASSERT_TRUE(original.Search(kIdPattern, ReplySubject()));
    RegexMatcher moved(std::move(original));
    EXPECT_EQ(Group1Texts(moved), Gbk({"101", "102", "103"}));
    RegexMatcher target;
    target = std::move(moved);
    // After both moves the target still reads the third match's group.
    EXPECT_EQ(target.SubMatchText(3, 1), Text("103"));
}

struct PlaceholderCase {
    const char* name;
    bool quotePlaceholder;
    std::string subjectUtf8;
    std::string expectedGroupUtf8;
    std::string expectedPatternUtf8;
};

class QuotePlaceholder : public ::testing::TestWithParam<PlaceholderCase> {};

// The placeholder stands on both sides of the pattern. With the option on, GetPattern reports the
// text after the replacement.
TEST_P(QuotePlaceholder, StandsForADoubleQuoteOnlyWhenAsked) {
    const PlaceholderCase& c = GetParam();
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search("#引号(.*?)#引号"_gbk, GbkFromUtf8(c.subjectUtf8),
                               {.quotePlaceholder = c.quotePlaceholder}));
    EXPECT_EQ(matcher.SubMatchText(1, 1), GbkFromUtf8(c.expectedGroupUtf8));
    EXPECT_EQ(matcher.GetPattern(), GbkFromUtf8(c.expectedPatternUtf8));
}

// In ReplacedNotLiteral, the replaced pattern looks for real quotes, so the placeholder text in
// the subject no longer matches. Search still returns true with no match, and SubMatchText(1, 1)
// reads empty.
INSTANTIATE_TEST_SUITE_P(
    Patterns, QuotePlaceholder,
    ::testing::Values(
        PlaceholderCase{"Replaced", true, R"(say "晴天" now)", "晴天", R"re("(.*?)")re"},
        PlaceholderCase{"ReplacedNotLiteral", true, "#引号晴天#引号", "", R"re("(.*?)")re"},
        PlaceholderCase{"KeptWhenOff", false, R"(say "晴天" now #引号hi#引号)", "hi",
                        "#引号(.*?)#引号"},
        PlaceholderCase{"LiteralMissing", false, R"(say "晴天" now)", "", "#引号(.*?)#引号"}),
    testing::CaseName());

struct ReplaceCase {
    const char* name;
    std::string patternUtf8;
    std::string subjectUtf8;
    RegexSearchOptions options;
    std::string replacementUtf8;
    std::string expectedUtf8;
};

// Each case runs one Search, then expands the replacement over the matches that Search kept.
class ReplaceMatches : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceMatches, ExpandsTheReplacementForEveryMatch) {
    const ReplaceCase& c = GetParam();
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Search(GbkFromUtf8(c.patternUtf8), GbkFromUtf8(c.subjectUtf8), c.options));
    EXPECT_EQ(matcher.ReplaceMatches(GbkFromUtf8(c.replacementUtf8)), GbkFromUtf8(c.expectedUtf8));
}

// With one group, "$12" reads as $1 followed by "2". With twelve groups it reads as group 12, so
// l, k and a replace the match and the unmatched m stays: "lkam". x* matches empty text before 中,
// before a and at the end. Offsets count characters, so 中 is never split.
INSTANTIATE_TEST_SUITE_P(
    Templates, ReplaceMatches,
    ::testing::Values(
        ReplaceCase{"Groups", R"((\w+)@(\w+))", "a@b, c@d", kDefaults, "$2@$1", "b@a, d@c"},
        ReplaceCase{"WholeMatch", R"(\w@\w)", "a@b, c@d", kDefaults, "[$&]", "[a@b], [c@d]"},
        ReplaceCase{"Before", R"(\w@\w)", "a@b, c@d", kDefaults, "<$`>", "<>, <a@b, >"},
        ReplaceCase{"After", R"(\w@\w)", "a@b, c@d", kDefaults, "<$'>", "<, c@d>, <>"},
        ReplaceCase{"Dollar", R"((\w)@)", "a@b", kDefaults, "$$1", "$1b"},
        ReplaceCase{"UnknownGroupKept", R"((\w)@)", "a@b", kDefaults, "$2$0$x$", "$2$0$x$b"},
        ReplaceCase{"OneDigitThenText", R"((\w)@)", "a@b", kDefaults, "$12", "a2b"},
        ReplaceCase{"TwoDigitGroup", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "abcdefghijklm",
                    kDefaults, "$12$11$1", "lkam"},
        ReplaceCase{"GroupThatTookNoPart", "(a)|(b)", "ab", kDefaults, "[$1|$2]", "[a|][|b]"},
        ReplaceCase{"EmptyReplacementRemoves", R"(<em>|</em>)", "<em>晴天</em>", kDefaults, "",
                    "晴天"},
        ReplaceCase{"FirstOnlyWithoutGlobal", R"((\w+)@(\w+))", "a@b, c@d", kFirstOnly, "$2@$1",
                    "b@a, c@d"},
        ReplaceCase{"Chinese", "(中)文", "中文abc中文", kDefaults, "$1国", "中国abc中国"},
        ReplaceCase{"EmptyMatches", "x*", "中a", kDefaults, "-", "-中-a-"},
        ReplaceCase{"NoMatchKeepsSubject", "zz", "中a", kDefaults, "-", "中a"}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
