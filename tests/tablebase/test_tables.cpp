// Test tablebases from the solver: stored values in index order and whole directories.
#include "test_tables.h"

#include "solver.h"
#include "table_files.h"

#include <map>
#include <stdexcept>

namespace {

std::string men_of(const std::string& endgame) {
    // Strips the kings' letters: kbnk gives bn.
    return endgame.substr(1, endgame.size() - 2);
}

} // namespace

void solved_value(const std::string& endgame, const ref_position& p, int side, int* info,
                  int* plies) {
    const solved_table& t = solve(men_of(endgame));
    // Squares go in solver order: White's king, Black's king, then White's men as listed after the
    // king.
    int squares[5]        = {p.white[0], p.black[0]};
    for (size_t i = 1; i < p.white.size(); i++) squares[1 + i] = p.white[i];
    uint32_t key = solved_table::key(squares, t.count);
    *info        = t.info[side][key];
    *plies       = t.plies[side][key];
}

const bytes& stored_values(const std::string& endgame, int side) {
    // A cache per side and endgame. std::map nodes do not move, so the returned reference stays
    // valid.
    static std::map<std::string, bytes> done[2];
    auto it = done[side].find(endgame);
    if (it != done[side].end()) return it->second;
    const solved_table& t = solve(men_of(endgame));
    uint64_t max          = ref_max_index(ref_scheme_of(endgame));
    // Indices that no placement reaches keep byte 3 (illegal).
    bytes values(max, 3);
    std::vector<uint8_t> set(max, 0);
    int n = t.count;
    ref_position p;
    p.white.assign(n - 1, 0);
    p.black.assign(1, 0);
    int squares[5];
    // Every key is tried, overlapping squares included, and ref_index decides which placements
    // have an index. Several placements may share one index and must then carry the same byte.
    for (uint32_t key = 0; key < (1u << (6 * n)); key++) {
        for (int i = 0, k = (int)key; i < n; i++, k >>= 6) squares[i] = k & 63;
        p.white[0] = squares[0];
        p.black[0] = squares[1];
        for (int i = 2; i < n; i++) p.white[i - 1] = squares[i];
        uint64_t index;
        if (!ref_index(endgame, p, &index)) continue;
        int v = store_byte(side, t.info[side][key], t.plies[side][key]);
        if (v > 255) throw std::runtime_error("no stored byte");
        if (set[index] && values[index] != v)
            throw std::runtime_error(endgame + ": placements of one index disagree");
        values[index] = (uint8_t)v;
        set[index]    = 1;
    }
    // A throw above leaves nothing cached, so a later call scans again.
    return done[side][endgame] = std::move(values);
}

void write_tables(const std::string& dir, const std::vector<std::string>& endgames, int scheme,
                  uint32_t seed) {
    make_directory(dir);
    // Every file written by one call uses the same seed.
    for (const std::string& e : endgames)
        write_file(table_path(dir, e, scheme),
                   table_image(scheme, stored_values(e, 0), stored_values(e, 1), seed));
}

void write_draw_table(const std::string& dir, const std::string& endgame) {
    // dir must already exist, because unlike write_tables this does not create it. Byte 0 is the
    // draw byte for both sides.
    const bytes draws(ref_max_index(ref_scheme_of(endgame)), 0);
    write_file(table_path(dir, endgame, 4), table_image(4, draws, draws, 1));
}
