// Search tables shared by the move generator and the searches: killers and history scores.
#pragma once

#include "board.h"

constexpr int MAX_PLY = 100; // per-ply tables have MAX_PLY + 1 entries

extern move_record killer1[MAX_PLY + 1];
extern move_record killer2[MAX_PLY + 1];
extern move_record mate_killer[MAX_PLY + 1];
extern int history_table[64][64]; // [from][to]
