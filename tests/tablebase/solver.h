// Small retrograde solver for test tables: both kings and up to three White men
// (q, r, b, n, p) against a bare Black king; no castling, no en passant.
#ifndef TB_SOLVER_H
#define TB_SOLVER_H

#include <cstdint>
#include <string>
#include <vector>

enum { SOLVED_DRAW = 0, SOLVED_WHITE_MATES = 1, SOLVED_ILLEGAL = 3 };

struct solved_table {
    std::string men; // White's men in the endgame's letter order, e.g. "bn"
    int count;       // squares per position: two kings and the men
    // Per side to move (0 White, 1 Black) and position key: info and plies to mate.
    std::vector<uint8_t> info[2], plies[2];
    // Key of squares {white king, black king, men...}.
    static uint32_t key(const int* squares, int count) {
        uint32_t k = 0;
        for (int i = count - 1; i >= 0; i--) k = k * 64 + (uint32_t)squares[i];
        return k;
    }
};

// Solves (once per process) the endgame of White's men, and the endgames it converts into.
const solved_table& solve(const std::string& men);

#endif
