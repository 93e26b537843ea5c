/*
 * Computes an MD5 digest with a small streaming hasher. Add copies bytes into a 64-byte block and
 * compresses each time the block fills. Finish appends the padding and bit length through Add, so
 * the last block or blocks take the same path, then returns the four state words. Md5Hex feeds its
 * whole input once and prints each state word, low byte first, as hex.
 */
#include "text/Md5.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace melvora {

namespace {

constexpr std::size_t kBlockBytes = 64;

// Per-round shift amounts and the sine-derived constants, as RFC 1321 lists them.
constexpr std::array<uint32_t, 64> kShifts = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr std::array<uint32_t, 64> kSines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Every count passed in comes from kShifts, which holds only values from 4 to 23, so neither shift
// reaches 32.
uint32_t RotateLeft(uint32_t value, uint32_t count) {
    return (value << count) | (value >> (32 - count));
}

class Md5 {
public:
    void Add(std::string_view bytes) {
        for (const char byte : bytes) {
            m_block[m_filled++] = static_cast<uint8_t>(byte);
            // A full block is compressed at once, so m_filled stays below 64 between calls.
            if (m_filled == kBlockBytes) {
                Compress();
                m_filled = 0;
            }
        }
        m_length += bytes.size();
    }

    // Pads the message (a one bit, zeros, then its length in bits, little-endian) and returns
    // the state words.
    std::array<uint32_t, 4> Finish() {
        // Read before any padding goes through Add, which also advances m_length.
        const uint64_t bitLength = static_cast<uint64_t>(m_length) * 8;
        // Leaves room so that the 0x80 byte plus the zeros end at offset 56, with eight bytes left
        // for the length. With 55 bytes buffered no zeros are needed and one block closes; with
        // 56, 63 zeros finish this block and fill 56 bytes of the next.
        const std::size_t padding =
            (m_filled < 56 ? 56 - m_filled : kBlockBytes + 56 - m_filled) - 1;
        Add(std::string_view("\x80", 1));
        Add(std::string(padding, '\0'));
        std::string lengthBytes(8, '\0');
        for (std::size_t i = 0; i < 8; ++i) {
            lengthBytes[i] = static_cast<char>((bitLength >> (8 * i)) & 0xFF);
        }
        Add(lengthBytes);
        return m_state;
    }

private:
    void Compress() {
        std::array<uint32_t, 16> words{};
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Each 32-bit word is read little-endian, first byte lowest.
            words[i] = static_cast<uint32_t>(m_block[4 * i]) |
                       (static_cast<uint32_t>(m_block[4 * i + 1]) << 8) |
                       (static_cast<uint32_t>(m_block[4 * i + 2]) << 16) |
                       (static_cast<uint32_t>(m_block[4 * i + 3]) << 24);
        }
        uint32_t a = m_state[0];
        uint32_t b = m_state[1];
        uint32_t c = m_state[2];
        uint32_t d = m_state[3];
        for (std::size_t step = 0; step < 64; ++step) {
            uint32_t mixed = 0;
            std::size_t word = 0;
            // The 64 steps form four rounds of 16, each with its own mixing function and order of
            // message words. For example, step 17 takes word (5*17+1) % 16 = 6.
            if (step < 16) {
                mixed = (b & c) | (~b & d);
                word = step;
            } else if (step < 32) {
                mixed = (d & b) | (~d & c);
                word = (5 * step + 1) % 16;
            } else if (step < 48) {
                mixed = b ^ c ^ d;
                word = (3 * step + 5) % 16;
            } else {
                mixed = c ^ (b | ~d);
                word = (7 * step) % 16;
            }
            const uint32_t next =
                b + RotateLeft(a + mixed + kSines[step] + words[word], kShifts[step]);
            // The registers rotate one place each step: old d becomes a, c becomes d, b becomes c,
            // and the new value becomes b.
            a = d;
            d = c;
            c = b;
            b = next;
        }
        // The block's result is added to the running state rather than stored over it; the
        // additions wrap modulo 2^32.
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
    }

    std::array<uint32_t, 4> m_state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::array<uint8_t, kBlockBytes> m_block{};
    std::size_t m_filled = 0;
    std::size_t m_length = 0;
};

}  // namespace

std::string Md5Hex(std::string_view bytes) {
    Md5 md5;
    md5.Add(bytes);
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string hex;
    for (const uint32_t word : md5.Finish()) {
        for (std::size_t i = 0; i < 4; ++i) {
            // Each word's bytes come out low byte first, matching the digest's little-endian
            // order; a byte 0xA3 prints as 'a' then '3'.
            const auto byte = static_cast<uint8_t>(word >> (8 * i));
            hex.push_back(kDigits[byte >> 4]);
            hex.push_back(kDigits[byte & 0x0F]);
        }
    }
    return hex;
}

}  // namespace melvora
