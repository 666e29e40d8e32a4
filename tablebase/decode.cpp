// Block decoding: scheme setting, dispatch, Huffman, run-length, copy and the library calls.
#include "decode.h"

#include <liblzf/lzf.h>
#include <lzma.h>
#include <zlib.h>

#include <cstring>

namespace {

// Scheme for file names, read by gtb_get_scheme, and for decoding; gtb_set_scheme always sets both
// together.
int name_scheme   = 4;
int decode_scheme = 4;

// Reads bits lowest first from a byte stream.
struct bit_reader {
    const uint8_t* data;
    // Available bits, the byte count times 8; get fails once pos reaches it.
    uint64_t bits; // bits available
    uint64_t pos;
    int get(int* bit) {
        if (pos >= bits) return 0;
        *bit = (data[pos >> 3] >> (pos & 7)) & 1;
        pos++;
        return 1;
    }
};

// Huffman tree node: symbol for a leaf, else the numbers of its two children.
struct huffman_node {
    int leaf;
    int symbol;
    int child[2];
};

// Reads the pre-order tree: node count grows in reading order; 0 on a short stream or a tree
// of more than GTB_HUFFMAN_MAX_NODES nodes.
int read_tree(bit_reader& r, huffman_node* nodes, int* count, int* made) {
    // Each call takes one node number, so the limit bounds both the array and the recursion depth.
    if (*count >= GTB_HUFFMAN_MAX_NODES) return 0;
    int self = (*count)++;
    *made    = self;
    int bit;
    if (!r.get(&bit)) return 0;
    // A 1 bit marks a leaf followed by its 8-bit symbol, lowest bit first; a 0 bit marks an inner
    // node followed by its child 0 subtree, then its child 1 subtree.
    if (bit) {
        int symbol = 0;
        for (int i = 0; i < 8; i++) {
            if (!r.get(&bit)) return 0;
            symbol |= bit << i;
        }
        nodes[self].leaf   = 1;
        nodes[self].symbol = symbol;
        return 1;
    }
    nodes[self].leaf = 0;
    for (int side = 0; side < 2; side++) {
        int child;
        if (!read_tree(r, nodes, count, &child)) return 0;
        nodes[self].child[side] = child;
    }
    return 1;
}

} // namespace

void gtb_set_scheme(int scheme) {
    name_scheme = decode_scheme = scheme;
}
int gtb_get_scheme() {
    return name_scheme;
}

int gtb_huffman_decode(const uint8_t* in, size_t count, uint8_t* out, size_t capacity,
                       size_t* out_len) {
    *out_len = 0;
    // The first four bytes give m, the little-endian count of output symbols.
    if (count < 4) return 0;
    uint32_t m =
        (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
    // m may exceed neither the output capacity nor the block buffer; m 0 is an empty success.
    if (m > GTB_BLOCK_BUFFER || m > capacity) return 0;
    if (m == 0) return 1;
    bit_reader r{in + 4, (uint64_t)(count - 4) * 8, 0};
    huffman_node nodes[GTB_HUFFMAN_MAX_NODES];
    int node_count = 0, root;
    if (!read_tree(r, nodes, &node_count, &root)) return 0;
    for (uint32_t i = 0; i < m; i++) {
        int node = root, bit;
        // Walks from the root one bit per step until it reaches a leaf; a root that is itself a
        // leaf still uses one bit per symbol.
        do {
            if (!r.get(&bit)) return 0;
            if (!nodes[node].leaf) node = nodes[node].child[bit];
        } while (!nodes[node].leaf);
        out[i] = (uint8_t)nodes[node].symbol;
    }
    *out_len = m;
    return 1;
}

int gtb_rle_decode(const uint8_t* in, size_t count, uint8_t* out, size_t n, size_t* out_len) {
    size_t i = 0, o = 0;
    *out_len = 0;
    while (i < count) {
        // Other bytes are copied as they are; escape, escape gives one literal escape byte;
        // escape, count, byte gives a run, so 253 5 7 gives five 7s.
        if (in[i] != GTB_RLE_ESCAPE) {
            if (o >= n) return 0;
            out[o++] = in[i++];
        } else if (i + 1 < count && in[i + 1] == GTB_RLE_ESCAPE) {
            if (o >= n) return 0;
            out[o++] = GTB_RLE_ESCAPE;
            i += 2;
        } else {
            if (i + 2 >= count) return 0;
            size_t c = in[i + 1];
            // Comparing with n - o avoids overflow, since o never exceeds n.
            if (c > n - o) return 0;
            memset(out + o, in[i + 2], c);
            o += c;
            i += 3;
        }
        *out_len = o;
    }
    return 1;
}

int gtb_copy_decode(const uint8_t* in, size_t count, uint8_t* out, size_t* out_len) {
    *out_len = 0;
    // out must hold GTB_BLOCK_BUFFER bytes.
    if (count > GTB_BLOCK_BUFFER) return 0;
    memcpy(out, in, count);
    *out_len = count;
    return 1;
}

int gtb_lzma86_decode(uint8_t* dest, size_t* dest_len, const uint8_t* src, size_t* src_len) {
    size_t capacity = *dest_len, available = *src_len;
    *dest_len = 0;
    *src_len  = 0;
    if (available < GTB_LZMA86_HEADER) return GTB_SZ_ERROR_INPUT_EOF;
    int use_filter = src[0];
    if (use_filter > 1) return GTB_SZ_ERROR_DATA;
    uint64_t unpacked = 0;
    // Bytes 6..13 hold the unpacked size, little-endian.
    for (int i = 0; i < 8; i++) unpacked |= (uint64_t)src[6 + i] << (8 * i);
    if (unpacked > capacity) return GTB_SZ_ERROR_OUTPUT_EOF;

    // LZMA properties: lc/lp/pb byte, then the little-endian dictionary size.
    unsigned d = src[1];
    // d packs the settings as (pb*5 + lp)*9 + lc, so it must be under 225; 93 gives lc 3, lp 0, pb
    // 2.
    if (d >= 9 * 5 * 5) return GTB_SZ_ERROR_DATA;
    lzma_options_lzma options;
    memset(&options, 0, sizeof options);
    // Preset 0 fills the remaining options; lc, lp, pb and the dictionary size are then taken from
    // the header.
    if (lzma_lzma_preset(&options, 0)) return GTB_SZ_ERROR_DATA;
    options.lc = d % 9;
    options.lp = (d / 9) % 5;
    options.pb = d / 45;
    uint32_t dict =
        (uint32_t)src[2] | (uint32_t)src[3] << 8 | (uint32_t)src[4] << 16 | (uint32_t)src[5] << 24;
    // A window larger than the whole output changes nothing; keep it within the block size.
    if (dict < LZMA_DICT_SIZE_MIN) dict = LZMA_DICT_SIZE_MIN;
    if (dict > GTB_BLOCK_BUFFER) dict = GTB_BLOCK_BUFFER;
    options.dict_size = dict;
    // With the exact size set and the end marker allowed, decoding stops at the header's size
    // whether or not the stream ends in a marker.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, unpacked);

    lzma_filter filters[3];
    int f = 0;
    // Filter chain in liblzma's raw order: the optional x86 filter, then LZMA, then the
    // LZMA_VLI_UNKNOWN terminator.
    if (use_filter) filters[f++] = {LZMA_FILTER_X86, nullptr};
    filters[f++] = {LZMA_FILTER_LZMA1EXT, &options};
    filters[f]   = {LZMA_VLI_UNKNOWN, nullptr};

    size_t in_pos = GTB_LZMA86_HEADER, out_pos = 0;
    // Output is capped at the unpacked size, and input starts right after the header.
    lzma_ret ret = lzma_raw_buffer_decode(filters, nullptr, src, &in_pos, available, dest, &out_pos,
                                          (size_t)unpacked);
    *dest_len    = out_pos;
    *src_len     = in_pos;
    // liblzma results map onto the GTB_SZ codes; both byte counts are reported even on failure.
    if (ret == LZMA_OK || ret == LZMA_STREAM_END) return GTB_SZ_OK;
    if (ret == LZMA_MEM_ERROR) return GTB_SZ_ERROR_MEM;
    if (ret == LZMA_BUF_ERROR) return GTB_SZ_ERROR_INPUT_EOF;
    return GTB_SZ_ERROR_DATA;
}

int gtb_decode_block(size_t count, const uint8_t* in, size_t n, uint8_t* out, size_t* out_len) {
    *out_len = 0;
    // An n above the buffer size can never match what a decoder writes.
    if (n > GTB_BLOCK_BUFFER) return 0;
    int ok = 0;
    switch (decode_scheme) {
    case 1:
        ok = gtb_huffman_decode(in, count, out, n, out_len);
        break;
    case 2: {
        // lzf_decompress takes an unsigned length and returns 0 on error, so 0 bytes counts as
        // failure.
        unsigned got =
            count <= UINT32_MAX ? lzf_decompress(in, (unsigned)count, out, GTB_BLOCK_BUFFER) : 0;
        *out_len = got;
        ok       = got != 0;
        break;
    }
    case 3: {
        // zlib gets the whole buffer as room; the exact-n check below rejects any other length.
        uLongf len = GTB_BLOCK_BUFFER;
        ok         = uncompress(out, &len, in, (uLong)count) == Z_OK;
        *out_len   = ok ? (size_t)len : 0;
        break;
    }
    case 4: {
        size_t dest_len = n, src_len = count;
        ok       = gtb_lzma86_decode(out, &dest_len, in, &src_len) == GTB_SZ_OK;
        *out_len = dest_len;
        break;
    }
    case 7:
        ok = gtb_rle_decode(in, count, out, n, out_len);
        break;
    case 9:
        ok = gtb_copy_decode(in, count, out, out_len);
        break;
    default:
        // Unknown scheme numbers fail.
        ok = 0;
    }
    // Every scheme must yield exactly n bytes, so a block inflating to 16000 bytes when 16384 are
    // wanted fails.
    return ok && *out_len == n;
}
