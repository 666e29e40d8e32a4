// Test-side block encoders for every compression scheme of the tablebase files.
#ifndef TB_ENCODERS_H
#define TB_ENCODERS_H

#include <cstdint>
#include <vector>

typedef std::vector<uint8_t> bytes;

// Huffman code from the byte frequencies: symbol count, pre-order tree, codes.
bytes huffman_encode(const bytes& in);
// Runs of four or more as 253 c v (c at most 252), a literal 253 as 253 253.
bytes rle_encode(const bytes& in);
// Lzma86 layout (filter byte, properties, 8-byte size, raw LZMA); end marker optional.
bytes lzma86_encode(const bytes& in, bool x86_filter, bool end_marker = false);
// Encodes in the given scheme (1 Huffman, 2 LZF, 3 zlib, 4 Lzma86, 7 run-length, 9 copy).
bytes encode_block(int scheme, const bytes& in);

#endif
