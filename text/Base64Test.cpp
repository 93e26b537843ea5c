/*
 * Checks Base64Decode against a table of cases, each giving an input and either the decoded bytes
 * or a refusal. A single parameterised test compares the result with the expectation for every
 * row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/CaseName.h"
#include "text/Base64.h"

namespace melvora {
namespace {

using testing::PrintTo;

// One row of the table. An `expected` of nullopt means Base64Decode must refuse the input, and
// `name` labels the row.
struct DecodeCase {
    const char* name;
    std::string encoded;
    std::optional<std::string> expected;
};

class Base64DecodeCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeCases, DecodesOrRefuses) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Base64Decode(c.encoded), c.expected);
}

// Names the refusal so rows read as plain results; an empty optional compares equal only to
// another empty optional.
const std::optional<std::string> kRefused = std::nullopt;

// The length and padding rows reach different checks. "Zg===" and "Zm8==" fail the count of values
// before any group is read. "====" and "Z===" fail because padding stands in the first or second
// place, "Zg==Zm9v" because padding is not in the last group, and "Zm=v" because a character
// follows padding. "SpacesAndTabs" shows that blanks between the '=' marks are skipped too.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64DecodeCases,
    ::testing::Values(
        // The test vectors of RFC 4648, section 10.
        DecodeCase{"Rfc4648Empty", "", ""}, DecodeCase{"Rfc4648F", "Zg==", "f"},
        DecodeCase{"Rfc4648Fo", "Zm8=", "fo"}, DecodeCase{"Rfc4648Foo", "Zm9v", "foo"},
        DecodeCase{"Rfc4648Foob", "Zm9vYg==", "foob"},
        DecodeCase{"Rfc4648Fooba", "Zm9vYmE=", "fooba"},
        DecodeCase{"Rfc4648Foobar", "Zm9vYmFy", "foobar"},
        // Every byte value, and the two characters past the letters and digits.
        DecodeCase{"HighAndNulBytes", "AP+A/w==", std::string("\x00\xFF\x80\xFF", 4)},
        DecodeCase{"PlusAndSlash", "+/+/", "\xFB\xFF\xBF"},
        DecodeCase{"Utf8ByteOrderMarkAndChinese", "77u/5q2M6K+N", "\xEF\xBB\xBF歌词"},
        // Blanks inside, as wrapped output carries them.
        DecodeCase{"CrLfBetweenGroups", "Zm9v\r\nYmFy\r\n", "foobar"},
        DecodeCase{"LoneLfAndCr", "Zm\n9vY\rmFy", "foobar"},
        DecodeCase{"SpacesAndTabs", " Zm9v\tYg = = ", "foob"},
        DecodeCase{"OnlyBlanks", "\r\n \t", ""},
        // Bad characters.
        DecodeCase{"UrlSafeMinus", "Zm9v-w==", kRefused},
        DecodeCase{"UrlSafeUnderscore", "Zm9v_w==", kRefused},
        DecodeCase{"Dot", "Zm9v.mFy", kRefused},
        DecodeCase{"Nul", std::string("Zm9\0", 4), kRefused},
        DecodeCase{"HighByte", "Zm9\xE6", kRefused},
        DecodeCase{"VerticalTab", "Zm9v\vYmFy", kRefused},
        // Bad lengths.
        DecodeCase{"OneCharacter", "Z", kRefused}, DecodeCase{"TwoUnpadded", "Zg", kRefused},
        DecodeCase{"ThreeUnpadded", "Zm8", kRefused},
        DecodeCase{"FiveCharacters", "Zm9vY", kRefused},
        // Bad padding.
        DecodeCase{"OnlyPadding", "====", kRefused},
        DecodeCase{"PaddingInSecondPlace", "Z===", kRefused},
        DecodeCase{"TooMuchPadding", "Zg===", kRefused},
        DecodeCase{"PaddingInTheMiddle", "Zg==Zm9v", kRefused},
        DecodeCase{"CharacterAfterPadding", "Zm=v", kRefused},
        DecodeCase{"PaddingCompletingTheLengthOfAPaddedGroup", "Zm8==", kRefused}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
