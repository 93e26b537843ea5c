/*
 * Checks FindText, which returns a 1-based position or -1, across start positions, letter case and
 * GBK text where a match must begin at a character's first byte.
 */
#include <gtest/gtest.h>

#include "testing/CaseName.h"
#include "text/CodePage.h"
#include "text/TextSearch.h"

namespace melvora {
namespace {

using testing::PrintTo;

using namespace literals;

struct FindCase {
    const char* name;
    Text text;
    std::string needle;
    // 1-based like the result; the rows show that values below one act as one.
    int32_t startPos;
    LetterCase letterCase;
    // -1 when nothing is found. An empty needle gives 1 in non-empty text but -1 in empty text.
    int32_t expected;
};

class FindTextCases : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTextCases, FindsAtCharacterStartsOnly) {
    const FindCase& c = GetParam();
    // In "trail byte looking like ascii" the first 'a' is the second byte of the two-byte
    // character opened by 0x81, so the match is the second 'a', at 3. In the same way, a lone lead
    // byte at the end is never matched.
    EXPECT_EQ(FindText(c.text, c.needle, c.startPos, c.letterCase), c.expected) << c.name;
}

// 中 is D6 D0 and 文 is CE C4: the byte pair D0 CE straddles the two characters.
INSTANTIATE_TEST_SUITE_P(
    Table, FindTextCases,
    ::testing::Values(
        FindCase{"plain", "abcabc", "ca", 1, LetterCase::Exact, 3},
        FindCase{"from start position", "abcabc", "abc", 2, LetterCase::Exact, 4},
        FindCase{"start below one", "abc", "a", -7, LetterCase::Exact, 1},
        FindCase{"missing", "abc", "x", 1, LetterCase::Exact, -1},
        FindCase{"exact case", "ABC", "b", 1, LetterCase::Exact, -1},
        FindCase{"ignore case folds ascii", "ABC", "b", 1, LetterCase::Ignore, 2},
        FindCase{"never on a trail byte", "中文"_gbk, "\xD0\xCE", 1, LetterCase::Exact, -1},
        FindCase{"after a Chinese character", "中a"_gbk, "a", 1, LetterCase::Exact, 3},
        FindCase{"trail byte looking like ascii",
                 Text("\x81"
                      "a"
                      "a"),
                 "a", 1, LetterCase::Exact, 3},
        FindCase{"ignore case leaves Chinese bytes alone", "Ａ中"_gbk, "中"_gbk.str(), 1,
                 LetterCase::Ignore, 3},
        FindCase{"lone lead byte at the end", Text("ab\xD6"), "\xD6", 1, LetterCase::Exact, -1},
        FindCase{"empty needle in text", "abc", "", 1, LetterCase::Exact, 1},
        FindCase{"empty needle in empty text", "", "", 1, LetterCase::Exact, -1},
        FindCase{"start beyond the end", "abc", "c", 9, LetterCase::Exact, -1}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
