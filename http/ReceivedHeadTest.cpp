/*
 * Checks header lookup in a raw reply head. Name matching ignores case and surrounding blanks, and
 * the last line of a name wins. The status line, lines without a colon and lines past the blank
 * line are never headers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "http/ReceivedHead.h"

namespace melvora {
namespace {

using std::string_view_literals::operator""sv;

TEST(ReceivedHeadTest, FindsTheLastLineOfANameWhateverItsCaseAndBlanks) {
    const ReceivedHead head{.statusCode = 206,
                            .headerText =
                                "HTTP/1.1 206 Partial Content\r\n"
                                "content-range: bytes 0-9/100\r\n"
                                "Content-Length:5\r\n"
                                "  Content-Length \t:  \t 10 \t\r\n"
                                "Location:\r\n"
                                "\r\n"};
    EXPECT_EQ(head.LastValue("Content-Range"), "bytes 0-9/100"sv);
    // There are two Content-Length lines, and the second wins, with spaces and tabs trimmed off
    // both its name and its value.
    EXPECT_EQ(head.LastValue("CONTENT-LENGTH"), "10"sv);
    // An empty value is still a line of that name.
    EXPECT_EQ(head.LastValue("Location"), ""sv);
    // A name must match as a whole, so a prefix of Content-Range or Content-Length finds nothing.
    EXPECT_EQ(head.LastValue("Content"), std::nullopt);
    EXPECT_EQ(head.LastValue("Content-Type"), std::nullopt);
}

TEST(ReceivedHeadTest, TheStatusLineAndLinesPastTheEndOfTheHeadAreNoHeaders) {
    const ReceivedHead head{.statusCode = 200,
                            .headerText =
                                "HTTP/1.1 200 Location: here\n"
                                "A: 1\n"
                                " \t\r\n"
                                "B: 2\r\n"};
    // The status line holds a colon, yet it is passed over as the first line starting with HTTP/.
    EXPECT_EQ(head.LastValue("HTTP/1.1 200 Location"), std::nullopt);
    EXPECT_EQ(head.LastValue("A"), "1"sv);
    // B follows the line of nothing but blanks, which ends the head.
    EXPECT_EQ(head.LastValue("B"), std::nullopt);
}

TEST(ReceivedHeadTest, ALineWithoutAColonIsPassedOver) {
    const ReceivedHead head{.statusCode = 200,
                            .headerText = "HTTP/1.1 200 OK\r\nno colon here\r\nX: y\r\n\r\n"};
    EXPECT_EQ(head.LastValue("no colon here"), std::nullopt);
    EXPECT_EQ(head.LastValue("X"), "y"sv);
}

TEST(EndsHeadTest, OnlyBlanksAndTheLineBreak) {
    EXPECT_TRUE(EndsHead("\r\n"));
    EXPECT_TRUE(EndsHead("\n"));
    EXPECT_TRUE(EndsHead(" \t\r\n"));
    EXPECT_FALSE(EndsHead("X: 1\r\n"));
    EXPECT_FALSE(EndsHead(" x\r\n"));
}

}  // namespace
}  // namespace melvora
