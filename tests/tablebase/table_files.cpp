// Test tablebase files: stored-byte coding and files in the compressed or plain layout.
#include "table_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <stdexcept>

int store_byte(int side, int info, int plies) {
    // Draw and illegal keep their own bytes 0 and 3, so the search below skips byte 3 and never
    // returns 0.
    if (info == 0) return 0;
    if (info == 3) return 3;
    bool white_mates = info == 1;
    // Which remainder and count give these plies, by side to move (the reverse of the
    // reader's table).
    for (int v = 1; v < 256; v++) {
        if (v == 3) continue;
        // Each byte splits into a count n = v / 4 and a remainder r. White to move, White mates in
        // 19 plies: r 1, n 9, byte 37. Black to move and mated at ply 0: byte 1.
        int n = v / 4, r = v % 4, p, who;
        if (side == 0) {
            if (r == 1)
                p = 2 * n + 1, who = 1;
            else if (r == 2)
                p = 2 * n, who = 2;
            else if (r == 3)
                p = 2 * n + 126, who = 2;
            else
                p = 2 * n + 127, who = 1;
        } else {
            if (r == 1)
                p = 2 * n, who = 1;
            else if (r == 2)
                p = 2 * n + 1, who = 2;
            else if (r == 3)
                p = 2 * n + 126, who = 1;
            else if (n == 63)
                p = 254, who = 1;
            else
                p = 2 * n + 127, who = 2;
        }
        // The smallest matching byte wins; when none matches, 255 is returned.
        if (p == plies && who == (white_mates ? 1 : 2)) return v;
    }
    return 255;
}

std::string table_path(const std::string& dir, const std::string& name, int scheme) {
    // E.g. kqk in scheme 4 gives dir/kqk.gtb.cp4.
    std::string suffix = scheme == 0 ? ".gtb" : ".gtb.cp" + std::to_string(scheme);
    return dir + "/" + name + suffix;
}

uint32_t get_u32(const bytes& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
           (uint32_t)b[at + 3] << 24;
}

void put_u32(bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

bytes table_image(int scheme, const bytes& white, const bytes& black, uint32_t seed) {
    if (scheme == 0) {
        bytes out = white;
        out.insert(out.end(), black.begin(), black.end());
        return out;
    }
    std::mt19937 rng(seed);
    const size_t per_block = 16384;
    // Black's bytes are cut into as many blocks as White's. For 40000 bytes per side: 3 blocks and
    // 7 offsets, the last one marking the end of the data.
    size_t blocks          = (white.size() + per_block - 1) / per_block;
    size_t count           = 2 * blocks + 1;
    bytes out(40 + 4 * count);
    for (int w = 0; w < 10; w++) put_u32(out, 4 * w, (uint32_t)rng());
    // Word 8 (bytes 32..35) marks where the offset table ends: 40 + 4 * 7 = 68 in that example.
    put_u32(out, 32, (uint32_t)(40 + 4 * count));
    size_t k = 0;
    bytes last_block, packed; // equal blocks in a row are encoded once
    for (const bytes* side : {&white, &black})
        for (size_t b = 0; b < blocks; b++) {
            // Each offset points at its block's lead byte.
            put_u32(out, 40 + 4 * k++, (uint32_t)out.size());
            size_t first = b * per_block, n = std::min(per_block, side->size() - first);
            bytes block(side->begin() + (long)first, side->begin() + (long)(first + n));
            // packed.empty() forces an encoding for the first block. After that, a block equal to
            // the one before it reuses that encoding, even across the White/Black boundary.
            if (block != last_block || packed.empty()) packed = encode_block(scheme, block);
            last_block.swap(block);
            out.push_back((uint8_t)rng());
            out.insert(out.end(), packed.begin(), packed.end());
        }
    put_u32(out, 40 + 4 * k, (uint32_t)out.size());
    return out;
}

void write_file(const std::string& path, const bytes& data) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    size_t n = fwrite(data.data(), 1, data.size(), f);
    // fclose runs before the check, so the file is closed even on failure, and a write error
    // reported only when the buffer flushes still counts.
    if (fclose(f) != 0 || n != data.size()) throw std::runtime_error("short write " + path);
}

void make_directory(const std::string& path) {
    // An existing directory is accepted; parent directories are not created.
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throw std::runtime_error("cannot make " + path);
}
