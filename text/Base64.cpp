/*
 * Decodes Base64 in two passes over a byte table built at compile time. The table maps every byte
 * to its 6-bit value or to a negative marker. The first pass turns the input into a string of
 * those values: it refuses at the first invalid byte and drops blanks. The second pass packs each
 * four values into a 24-bit group and writes three bytes, or two or one when the last group ends
 * in padding.
 */
#include "text/Base64.h"

#include <array>
#include <cstdint>

namespace melvora {

namespace {

// Negative, so no marker can collide with a 6-bit value, which runs from 0 to 63.
constexpr int8_t kInvalid = -1;
constexpr int8_t kSkipped = -2;
constexpr int8_t kPadding = -3;

// The 6-bit value of each byte, or one of the markers above.
constexpr std::array<int8_t, 256> MakeDecodingTable() {
    std::array<int8_t, 256> table{};
    table.fill(kInvalid);
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    for (const char blank : {'\r', '\n', ' ', '\t'}) {
        table[static_cast<unsigned char>(blank)] = kSkipped;
    }
    table['='] = kPadding;
    return table;
}

constexpr std::array<int8_t, 256> kDecodingTable = MakeDecodingTable();

}  // namespace

std::optional<std::string> Base64Decode(std::string_view encoded) {
    // The values of the characters that count, blanks left out; padding kept as its marker.
    std::string values;
    values.reserve(encoded.size());
    for (const char c : encoded) {
        // Cast to unsigned char first: where char is signed, a byte such as 0xE6 would otherwise
        // index below the table.
        const int8_t value = kDecodingTable[static_cast<unsigned char>(c)];
        if (value == kInvalid) {
            return std::nullopt;
        }
        if (value != kSkipped) {
            values += static_cast<char>(value);
        }
    }
    // The length is checked after blanks are dropped, so "Zm9v\r\nYmFy" counts as eight values.
    if (values.size() % 4 != 0) {
        return std::nullopt;
    }

    std::string decoded;
    decoded.reserve(values.size() / 4 * 3);
    for (std::size_t start = 0; start < values.size(); start += 4) {
        const bool lastGroup = start + 4 == values.size();
        uint32_t group = 0;
        int paddingCount = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Casting back to int8_t recovers the negative padding marker, which was stored as a
            // char.
            const auto value = static_cast<int8_t>(values[start + i]);
            if (value == kPadding) {
                // Padding fills the third and fourth places of the last group, and nothing
                // but padding follows it.
                if (!lastGroup || i < 2) {
                    return std::nullopt;
                }
                ++paddingCount;
                // Shifting in six zero bits keeps the real bytes at the top. For "Zg==" the group
                // is 25<<18 | 32<<12 = 0x660000, whose top byte 0x66 is 'f', and two padding marks
                // keep only that byte.
                group <<= 6;
            } else if (paddingCount > 0) {
                return std::nullopt;
            } else {
                group = (group << 6) | static_cast<uint32_t>(value);
            }
        }
        decoded += static_cast<char>(group >> 16);
        if (paddingCount < 2) {
            decoded += static_cast<char>((group >> 8) & 0xFF);
        }
        if (paddingCount < 1) {
            decoded += static_cast<char>(group & 0xFF);
        }
    }
    return decoded;
}

}  // namespace melvora
