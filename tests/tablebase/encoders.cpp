// Test-side block encoders for every compression scheme of the tablebase files.
#include "encoders.h"

#include <liblzf/lzf.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <queue>
#include <stdexcept>
#include <string>

namespace {

// Packs bits lowest first, starting a new zero byte every eighth bit.
struct bit_writer {
    bytes out;
    uint64_t bits = 0;
    void put(int bit) {
        if (bits % 8 == 0) out.push_back(0);
        if (bit) out.back() |= (uint8_t)(1u << (bits % 8));
        bits++;
    }
};

// Huffman tree node; children are owned by their parent.
struct node {
    uint64_t weight;
    int symbol; // -1 for an inner node
    std::unique_ptr<node> zero, one;
};

// Writes the tree in pre-order: a leaf is bit 1 and its symbol's 8 bits lowest first, an inner
// node is bit 0 followed by its zero and one subtrees. A tree that is a single leaf gets code "0",
// so each symbol still takes one bit.
void write_tree(const node* n, bit_writer& w, std::vector<std::string>& codes,
                const std::string& prefix) {
    if (n->symbol >= 0) {
        w.put(1);
        for (int i = 0; i < 8; i++) w.put((n->symbol >> i) & 1);
        codes[n->symbol] = prefix.empty() ? "0" : prefix;
        return;
    }
    w.put(0);
    write_tree(n->zero.get(), w, codes, prefix + "0");
    write_tree(n->one.get(), w, codes, prefix + "1");
}

} // namespace

bytes huffman_encode(const bytes& in) {
    // Four-byte little-endian symbol count; an empty input is this header alone.
    bytes out(4);
    uint32_t m = (uint32_t)in.size();
    for (int i = 0; i < 4; i++) out[i] = (uint8_t)(m >> (8 * i));
    if (in.empty()) return out;
    uint64_t freq[256] = {};
    for (uint8_t b : in) freq[b]++;
    // Greater-than turns the priority queue into a min-heap, so the two lightest nodes are merged
    // each time.
    auto cmp = [](const node* a, const node* b) { return a->weight > b->weight; };
    std::priority_queue<node*, std::vector<node*>, decltype(cmp)> q(cmp);
    for (int s = 0; s < 256; s++)
        if (freq[s]) q.push(new node{freq[s], s, nullptr, nullptr});
    while (q.size() > 1) {
        node* a = q.top();
        q.pop();
        node* b = q.top();
        q.pop();
        // The new inner node takes ownership of both children, and root frees the whole tree.
        q.push(new node{a->weight + b->weight, -1, std::unique_ptr<node>(a),
                        std::unique_ptr<node>(b)});
    }
    std::unique_ptr<node> root(q.top());
    bit_writer w;
    std::vector<std::string> codes(256);
    write_tree(root.get(), w, codes, "");
    for (uint8_t b : in)
        for (char c : codes[b]) w.put(c == '1');
    out.insert(out.end(), w.out.begin(), w.out.end());
    return out;
}

// Runs of 4 to 252 become {253, length, value}; shorter runs are literals, and a literal 253
// becomes {253, 253}. Example: 5 sevens give {253, 5, 7}; a 253-byte run gives {253, 252, v} and
// then v alone.
bytes rle_encode(const bytes& in) {
    bytes out;
    for (size_t i = 0; i < in.size();) {
        size_t run = 1;
        while (i + run < in.size() && in[i + run] == in[i] && run < 252) run++;
        if (run >= 4) {
            out.insert(out.end(), {253, (uint8_t)run, in[i]});
            i += run;
        } else {
            if (in[i] == 253)
                out.insert(out.end(), {253, 253});
            else
                out.push_back(in[i]);
            i++;
        }
    }
    return out;
}

// Header layout: byte 0 the x86 flag, bytes 1-5 the LZMA properties, bytes 6-13 the little-endian
// size, and the raw stream from byte 14. The end marker is allowed only when asked for; failures
// throw.
bytes lzma86_encode(const bytes& in, bool x86_filter, bool end_marker) {
    lzma_options_lzma opt;
    if (lzma_lzma_preset(&opt, 5)) throw std::runtime_error("lzma preset");
    opt.dict_size = 4096;
    opt.ext_flags = end_marker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    lzma_filter filters[3];
    int f = 0;
    if (x86_filter) filters[f++] = {LZMA_FILTER_X86, nullptr};
    filters[f++] = {LZMA_FILTER_LZMA1EXT, &opt};
    filters[f]   = {LZMA_VLI_UNKNOWN, nullptr};
    // Room for the header plus half again the input and 1024 spare bytes.
    bytes out(14 + in.size() + in.size() / 2 + 1024);
    out[0]                   = x86_filter ? 1 : 0;
    lzma_filter props_filter = {LZMA_FILTER_LZMA1, &opt};
    if (lzma_properties_encode(&props_filter, &out[1]) != LZMA_OK)
        throw std::runtime_error("lzma properties");
    for (int i = 0; i < 8; i++) out[6 + i] = (uint8_t)((uint64_t)in.size() >> (8 * i));
    size_t pos = 14;
    // pos starts at 14, so the raw stream follows the header, and out is cut to where it ends.
    if (lzma_raw_buffer_encode(filters, nullptr, in.data(), in.size(), out.data(), &pos,
                               out.size()) != LZMA_OK)
        throw std::runtime_error("lzma encode");
    out.resize(pos);
    return out;
}

bytes encode_block(int scheme, const bytes& in) {
    // Scheme 2 is LZF, 3 is zlib at level 9, 4 is LZMA without the filter, 7 is run length and 9
    // is the block as it is; any other scheme throws.
    switch (scheme) {
    case 1:
        return huffman_encode(in);
    case 2: {
        bytes out(in.size() + in.size() / 8 + 64);
        unsigned n = lzf_compress(in.data(), (unsigned)in.size(), out.data(), (unsigned)out.size());
        // lzf_compress returns 0 when the output does not fit.
        if (n == 0) throw std::runtime_error("lzf encode");
        out.resize(n);
        return out;
    }
    case 3: {
        uLongf n = compressBound((uLong)in.size());
        bytes out(n);
        if (compress2(out.data(), &n, in.data(), (uLong)in.size(), 9) != Z_OK)
            throw std::runtime_error("zlib encode");
        out.resize(n);
        return out;
    }
    case 4:
        return lzma86_encode(in, false);
    case 7:
        return rle_encode(in);
    case 9:
        return in;
    default:
        throw std::runtime_error("unknown scheme");
    }
}
