/*
 * Checks Md5Hex against known digests. The table covers short inputs, lengths around the 56- and
 * 64-byte block edges, every byte value and a million bytes. A separate test shows that NUL bytes
 * inside the input are hashed like any other byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "testing/CaseName.h"
#include "text/Md5.h"

namespace melvora {
namespace {

// One row of the table. The input is a std::string, so it may hold any bytes, and the expected
// digest is lower-case hex.
struct Md5Case {
    const char* name;
    std::string input;
    const char* expected;
};
using testing::PrintTo;

class Md5Cases : public ::testing::TestWithParam<Md5Case> {};

// The digest must match exactly, lower case included.
TEST_P(Md5Cases, GivesTheKnownDigest) {
    EXPECT_EQ(Md5Hex(GetParam().input), GetParam().expected);
}

// All 256 byte values in ascending order, so NUL and bytes above 0x7F are hashed too.
std::string ByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// The first seven rows are RFC 1321's test suite; the lengths around 56 and 64 bytes put the
// padding's length field at the end of the block or force a block of padding of its own.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321AndBlockEdges, Md5Cases,
    ::testing::Values(
        Md5Case{"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
        Md5Case{"a", "a", "0cc175b9c0f1b6a831c399e269772661"},
        Md5Case{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        Md5Case{"messageDigest", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        Md5Case{"alphabet", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        Md5Case{"alphanumerics", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                "d174ab98d277d9f5a5611c2c9f419d9f"},
        Md5Case{"eightyDigitsTwoBlocks",
                "1234567890123456789012345678901234567890123456789012345678901234567890123456"
                "7890",
                "57edf4a22be3c955ac49da2e2107b67a"},
        Md5Case{"fiftyFive", std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        Md5Case{"fiftySix", std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        Md5Case{"sixtyThree", std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        Md5Case{"sixtyFour", std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        Md5Case{"sixtyFive", std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        Md5Case{"everyByteValue", ByteValues(), "e2c865db4162bed963bfaa9ef6ac18f0"},
        Md5Case{"aMillionBytes", std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
        // The tracker's key for a file hash.
        Md5Case{"trackerKey", "E4000000000000000000000000000000kgcloud",
                "308c0c03f7853054350b75947777304d"}),
    testing::CaseName());

TEST(Md5, NulBytesCountLikeAnyOther) {
    // The explicit length 3 keeps the NUL in the string_view, so the two inputs differ in both
    // content and length.
    EXPECT_NE(Md5Hex(std::string_view("a\0b", 3)), Md5Hex("ab"));
    // A single NUL byte is a one-byte message, not an empty one.
    EXPECT_EQ(Md5Hex(std::string(1, '\0')), "93b885adfe0da089cdf634904fd59f71");
}

}  // namespace
}  // namespace melvora
