// Test tablebase generator for process tests: writes tables of scheme 4 into a directory.
//   tb_make_tables DIR TABLE... [--samples FILE]
// TABLE "kqk" writes the solved table of an endgame of White's men against a bare king,
// "kqkq=draw" a table that scores every position a draw, "4=draw" such tables for every
// 4-man endgame. --samples writes to FILE, for every solved endgame and side to move, the
// longest mate and a spread of other legal positions, one a line: "endgame;fen;info;plies"
// (info 0 draw, 1 White mates).
#include "position_text.h"
#include "ref_index.h"
#include "solver.h"
#include "table_files.h"
#include "test_tables.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Squares of a solver key ({White king, Black king, men...}, 6 bits each) as a position.
ref_position position_of_key(uint32_t key, int count) {
    ref_position p;
    p.white.push_back((int)(key & 63));
    p.black.push_back((int)(key >> 6 & 63));
    for (int i = 2; i < count; i++) p.white.push_back((int)(key >> (6 * i) & 63));
    return p;
}

void write_samples(FILE* out, const std::string& endgame) {
    const solved_table& t = solve(endgame.substr(1, endgame.size() - 2));
    const uint32_t keys   = 1u << (6 * t.count);
    for (int side = 0; side < 2; side++) {
        uint32_t longest = keys;
        for (uint32_t key = 0; key < keys; key++)
            if (t.info[side][key] == SOLVED_WHITE_MATES &&
                (longest == keys || t.plies[side][key] > t.plies[side][longest]))
                longest = key;
        for (uint32_t key = 0; key < keys; key++) {
            if (key != longest && key % 4099 != 0) continue;
            if (t.info[side][key] == SOLVED_ILLEGAL) continue;
            const std::string fen = position_fen(endgame, position_of_key(key, t.count), side);
            if (fen.empty()) continue;
            std::fprintf(out, "%s;%s;%d;%d\n", endgame.c_str(), fen.c_str(), t.info[side][key],
                         t.info[side][key] == SOLVED_WHITE_MATES ? t.plies[side][key] : 0);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tb_make_tables DIR TABLE... [--samples FILE]\n");
        return 2;
    }
    try {
        const std::string dir = argv[1];
        make_directory(dir);
        std::vector<std::string> solved;
        std::string samples;
        for (int i = 2; i < argc; i++) {
            const std::string arg = argv[i];
            if (arg == "--samples" && i + 1 < argc) {
                samples = argv[++i];
            } else if (arg == "4=draw") {
                for (const std::string& e : ref_endgames())
                    if (e.size() == 4) write_draw_table(dir, e);
            } else if (arg.size() > 5 && arg.compare(arg.size() - 5, 5, "=draw") == 0) {
                write_draw_table(dir, arg.substr(0, arg.size() - 5));
            } else {
                write_tables(dir, {arg}, 4);
                solved.push_back(arg);
            }
        }
        if (!samples.empty()) {
            FILE* out = std::fopen(samples.c_str(), "w");
            if (!out) throw std::runtime_error("cannot write " + samples);
            for (const std::string& e : solved) write_samples(out, e);
            if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + samples);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tb_make_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
