// Block decoding: round trips through every scheme, damaged streams, format edge cases.
#include "decode.h"
#include "encoders.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The seed makes each block repeatable; values lie in 0..alphabet-1, so a small alphabet makes a
// block easy to compress.
bytes random_block(size_t n, uint32_t seed, int alphabet) {
    std::mt19937 rng(seed);
    bytes b(n);
    for (auto& v : b) v = (uint8_t)(rng() % (unsigned)alphabet);
    return b;
}

// Sets the global scheme, then decodes into a full block buffer, expecting n bytes; the result is
// cut to len on success and is empty on failure.
bytes decode(int scheme, const bytes& in, size_t n, int* ok) {
    gtb_set_scheme(scheme);
    bytes out(GTB_BLOCK_BUFFER);
    size_t len = 0;
    *ok        = gtb_decode_block(in.size(), in.data(), n, out.data(), &len);
    out.resize(*ok ? len : 0);
    return out;
}

struct block_case {
    const char* name;
    bytes data;
};

std::vector<block_case> blocks() {
    bytes runs(16384, 7);
    // 253 is the run-length escape, so each 300th byte has to be written as an escaped literal
    // inside the runs of 7.
    for (size_t i = 0; i < runs.size(); i += 300) runs[i] = 253;
    bytes x86(16384);
    for (size_t i = 0; i < x86.size(); i++)
        x86[i] = (uint8_t)((i % 5 == 0) ? 0xE8 + (i % 2) : i * 7);
    return {
        {"random", random_block(16384, 1, 256)},
        {"few symbols", random_block(16384, 2, 5)},
        {"constant", bytes(16384, 42)},
        {"constant 253", bytes(16384, 253)},
        {"run of 253", bytes(253, 9)},
        {"runs with escapes", runs},
        {"x86 opcodes", x86},
        {"short tail", random_block(1234, 3, 17)},
        {"one byte", bytes(1, 200)},
    };
}

} // namespace

// Schemes 0, 5, 6 and 8 are absent here because they are expected to fail.
TEST(Decode, EverySchemeRoundTrips) {
    for (int scheme : {1, 2, 3, 4, 7, 9})
        for (const block_case& c : blocks()) {
            SCOPED_TRACE(std::string(c.name) + " scheme " + std::to_string(scheme));
            int ok;
            bytes out = decode(scheme, encode_block(scheme, c.data), c.data.size(), &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(out, c.data);
        }
}

// Covers every block with and without the x86 filter and with and without an end marker.
TEST(Decode, LzmaWithFilterAndEndMarker) {
    for (const block_case& c : blocks())
        for (bool filter : {false, true})
            for (bool marker : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (filter ? " x86" : "") +
                             (marker ? " eopm" : ""));
                int ok;
                bytes out = decode(4, lzma86_encode(c.data, filter, marker), c.data.size(), &ok);
                ASSERT_TRUE(ok);
                EXPECT_EQ(out, c.data);
            }
}

TEST(Decode, WrongLengthOrDamageFails) {
    bytes data = random_block(16384, 4, 9);
    for (int scheme : {1, 2, 3, 4, 7, 9}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        bytes packed = encode_block(scheme, data);
        int ok;
        // A block one byte longer or shorter than the stream holds must fail, so the decoder
        // checks the length it produced.
        decode(scheme, packed, data.size() + 1, &ok);
        EXPECT_FALSE(ok) << "longer block asked for";
        decode(scheme, packed, data.size() - 1, &ok);
        EXPECT_FALSE(ok) << "shorter block asked for";
        // Scheme 9 stores the block as it is, so it has no stream to cut.
        if (scheme != 9) {
            bytes cut(packed.begin(), packed.begin() + (long)packed.size() / 2);
            decode(scheme, cut, data.size(), &ok);
            EXPECT_FALSE(ok) << "truncated stream";
        }
    }
    int ok;
    bytes bad_zlib = encode_block(3, data);
    bad_zlib[bad_zlib.size() / 2] ^= 0x55;
    decode(3, bad_zlib, data.size(), &ok);
    EXPECT_FALSE(ok);
    bytes lzma_big = lzma86_encode(data, false);
    // Byte 6 is the low byte of the little-endian size; 16384 is 0x4000, so 0xff makes it 0x40FF =
    // 16639, more than the block.
    lzma_big[6]    = 0xff; // unpacked size beyond the block
    decode(4, lzma_big, data.size(), &ok);
    EXPECT_FALSE(ok);
    bytes lzma_filter = lzma86_encode(data, false);
    // The first byte is the filter flag, which the encoder sets to 0 or 1 only.
    lzma_filter[0]    = 2;
    decode(4, lzma_filter, data.size(), &ok);
    EXPECT_FALSE(ok);
    // End marker early: the stream of a shorter block under the right block's header.
    bytes early = lzma86_encode(bytes(data.begin(), data.begin() + 1000), false, true);
    // The size field is rewritten to 16384, so the decoder meets the end marker after 1000 bytes.
    for (int i = 0; i < 8; i++) early[6 + i] = (uint8_t)((uint64_t)data.size() >> (8 * i));
    decode(4, early, data.size(), &ok);
    EXPECT_FALSE(ok);
    for (int scheme : {0, 5, 6, 8, 10}) {
        decode(scheme, data, data.size(), &ok);
        EXPECT_FALSE(ok) << "unknown scheme " << scheme;
    }
}

// 253 escapes: {253, 253} is a literal 253, and {253, n, v} is n copies of v.
TEST(Decode, RunLengthUnits) {
    struct {
        bytes in;
        size_t n;
        bool ok;
        bytes out;
    } cases[] = {
        {{253, 253}, 1, true, {253}},         {{253, 5, 7}, 5, true, bytes(5, 7)},
        {{1, 2, 253}, 3, false, {}},          // lone trailing escape
        {{1, 253, 4}, 5, false, {}},          // escape and count without value
        {{253, 5, 7}, 4, false, {}},          // run past the block
        {{9, 253, 0, 3, 9}, 2, true, {9, 9}}, // empty run
    };
    for (auto& c : cases) {
        int ok;
        bytes out = decode(7, c.in, c.n, &ok);
        EXPECT_EQ(ok != 0, c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(Decode, HuffmanFormat) {
    // m = 3, one-leaf tree for 65: bit 1, then 65 lowest bit first, then three code bits.
    bytes one_leaf = {3, 0, 0, 0, 0x83, 0x00};
    int ok;
    // 0x83 read lowest bit first is 1,1,0,0,0,0,0,1: the leaf bit, then seven symbol bits; the
    // eighth, 0, comes from the next byte, giving 1 + 64 = 65.
    EXPECT_EQ(decode(1, one_leaf, 3, &ok), bytes(3, 65));
    EXPECT_TRUE(ok);
    bytes cut = {3, 0, 0, 0, 0x83};
    decode(1, cut, 3, &ok);
    EXPECT_FALSE(ok) << "codes missing";
    decode(1, {0, 0, 0, 0}, 0, &ok);
    EXPECT_TRUE(ok) << "empty block";
    // m is 1 + 65536 = 65537 from the little-endian bytes.
    bytes too_many = {1, 0, 1, 0, 0x83, 0};
    decode(1, too_many, 16384, &ok);
    EXPECT_FALSE(ok) << "symbol count above the buffer";
    // The header says 100 symbols, but 101 are asked for.
    bytes m_short = huffman_encode(bytes(100, 1));
    decode(1, m_short, 101, &ok);
    EXPECT_FALSE(ok) << "m smaller than the block";

    // A tree of 513 nodes: 256 inner nodes on a left spine, then leaves.
    auto big_tree = [](int inner) {
        bytes b = {1, 0, 0, 0};
        std::vector<int> bits;
        for (int i = 0; i < inner; i++) bits.push_back(0);
        for (int i = 0; i <= inner; i++) {
            bits.push_back(1);
            for (int k = 0; k < 8; k++) bits.push_back((i >> k) & 1);
        }
        bits.push_back(0);
        for (int i = 0; i < 600; i++) bits.push_back(0);
        bytes stream((bits.size() + 7) / 8);
        for (size_t i = 0; i < bits.size(); i++)
            if (bits[i]) stream[i / 8] |= (uint8_t)(1 << (i % 8));
        b.insert(b.end(), stream.begin(), stream.end());
        return b;
    };
    decode(1, big_tree(255), 1, &ok);
    EXPECT_TRUE(ok) << "511 nodes";
    decode(1, big_tree(256), 1, &ok);
    EXPECT_FALSE(ok) << "513 nodes";
}

// The copy scheme accepts up to 65536 bytes and rejects 65537.
TEST(Decode, CopyLimit) {
    std::vector<uint8_t> in(65537, 1), out(65537);
    size_t len;
    EXPECT_FALSE(gtb_copy_decode(in.data(), in.size(), out.data(), &len));
    EXPECT_TRUE(gtb_copy_decode(in.data(), 65536, out.data(), &len));
    EXPECT_EQ(len, 65536u);
}

// Hostile input: random and damaged streams never write past the block or report a block of
// the wrong length (the sanitizer build checks the writes).
TEST(Decode, HostileInputStaysInBounds) {
    std::mt19937 rng(21);
    bytes sample = random_block(16384, 5, 7);
    for (int scheme : {1, 2, 3, 4, 7, 9})
        for (int t = 0; t < 200; t++) {
            bytes in;
            // Odd trials use random bytes of length 0..2999; even ones overwrite 1 to 5 random
            // bytes of a valid stream.
            if (t % 2) {
                in = random_block(rng() % 3000, (uint32_t)t, 256);
            } else {
                in = encode_block(scheme, sample);
                for (int k = 0; k < 1 + t % 5; k++) in[rng() % in.size()] = (uint8_t)rng();
            }
            if (scheme == 1 && in.size() >= 4) in[2] = in[3] = 0; // keep m small
            // Two trials in three ask for a full 16384-byte block; the rest ask for 1..16384
            // bytes.
            size_t n = t % 3 ? 16384 : 1 + rng() % 16384;
            gtb_set_scheme(scheme);
            bytes out(GTB_BLOCK_BUFFER);
            size_t len = 0;
            // Only success is checked: a decode that claims success must give exactly n bytes.
            if (gtb_decode_block(in.size(), in.data(), n, out.data(), &len)) {
                EXPECT_EQ(len, n);
            }
        }
}
