// MultiPV analysis: several best lines of the root position searched one after another.
#ifndef TOLVANE_MULTIPV_H
#define TOLVANE_MULTIPV_H

#include "board.h"
#include "search.h"
#include "settings.h"

constexpr int multipv_max = 64;

struct multipv_line_store {
    int depth, score, length;
    move_record pv[max_ply];
};
// Line stores by line number 1..64 (entry 0 unused).
extern multipv_line_store multipv_lines[multipv_max + 1];

// Like think, for UCI infinite analysis of two or more lines; waits for "stop" when the
// depth runs out, so that no unasked "bestmove" goes out.
void think_multipv(move_record* best, move_record* ponder);
// Best root move at depth (half plies) among the moves not yet taken by earlier lines.
int search_root_multipv(int depth);
// Stable sort of lines 1..count by score, highest first.
void sort_multipv_lines(int count);

#endif
