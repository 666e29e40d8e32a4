// Finds magic multipliers for the slider look-up tables and prints them as a C++ table.
//
// Usage: zindrel_magic_gen [seed]
// The shifts are fixed: 64 minus the mask's square count, with one index bit more for bishop d4
// (entry 27), rook f6 (entry 109) and rook e8 (entry 124). A number already in the built-in table
// is kept when it is valid for its shift; the others are searched with sparse random numbers.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "magic_moves.h"

namespace {

// Shift of an entry for a mask of n squares.
int entry_shift(int entry, int n) {
    bool extra = entry == 27 || entry == 109 || entry == 124;
    return 64 - n - (extra ? 1 : 0);
}

// True when no two subsets with different attack sets share a slot.
bool valid(std::vector<BitBoard> const& occ, std::vector<BitBoard> const& att, BitBoard mask,
           MagicEntry e, std::vector<BitBoard>& table, std::vector<char>& used) {
    std::size_t slots = std::size_t{1} << (64 - e.shift);
    table.assign(slots, BitBoard());
    used.assign(slots, 0);
    for (std::size_t i = 0; i < occ.size(); ++i) {
        unsigned k = MagicMoves::slot(occ[i], mask, e);
        if (used[k] && table[k] != att[i]) return false;
        used[k]  = 1;
        table[k] = att[i];
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::mt19937_64 rng(argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20261215);
    RookMask rook_mask;
    BishopMask bishop_mask;
    std::vector<BitBoard> table;
    std::vector<char> used;
    std::printf("// entry  kind    square  magic                  shift\n");
    for (int entry = 0; entry < 128; ++entry) {
        bool rook = entry >= 64;
        Square s(entry % 64);
        BitBoard mask             = rook ? rook_mask.get_mask(s) : bishop_mask.get_mask(s);
        std::vector<BitBoard> occ = MagicMoves::possible_occupancies(mask);
        std::vector<BitBoard> att;
        for (BitBoard const& o : occ)
            att.push_back(rook ? MagicMoves::rook_moves(s, o) : MagicMoves::bishop_moves(s, o));
        MagicEntry e{MagicNumber::builtin[entry].magic, entry_shift(entry, mask.popcount())};
        bool kept  = e.magic != 0 && valid(occ, att, mask, e, table, used);
        while (!kept) {
            e.magic = rng() & rng() & rng();
            if (BitBoard::popcount((BitBoard::to_ull(mask) * e.magic) >> 56) < 6) continue;
            if (valid(occ, att, mask, e, table, used)) break;
        }
        std::printf("    {0x%016" PRIX64 "ULL, %d}, // %3d %s %s%s\n", e.magic, e.shift, entry,
                    rook ? "rook  " : "bishop", s.name().c_str(), kept ? " (kept)" : "");
        std::fflush(stdout);
    }
    return 0;
}
