// Alpha-beta search, quiescence and the search tables they share with the root searches.
#ifndef TOLVANE_SEARCH_H
#define TOLVANE_SEARCH_H

#include "board.h"
#include "search_tables.h"

constexpr int max_ply = MAX_PLY + 1; // rows of the per-ply tables; ply 100 ends every line

// Triangular principal variation: row p holds the line from ply p, starting at column p;
// pv_length[p] is one past its last filled column.
extern move_record pv_table[max_ply][max_ply];
extern int pv_length[max_ply];
// Running maximum of history_table.
extern int history_max;
extern int follow_pv; // 1 while the search walks the previous iteration's line
extern int sel_depth;
extern int iteration_depth;

// Exchange values used by the extension and pruning rules (king and none last).
extern const int piece_values[7];

// Fail-hard principal-variation search of the current position; depth in half plies.
int search(int alpha, int beta, int depth, int null_ok);
// Captures (all moves when in check) until the position is quiet.
int quiescence(int alpha, int beta, int qdepth);

// Brings the highest ordering score of list[index..count) to index (first of equals stays).
void pick_next_move(int index, int count, move_record* list);
// Puts m in front of the line of the next ply as the line of the current ply.
void update_pv(move_record m);
// Gives the previous line's move at this ply (+20000000, while following it) and the hash
// move (+10000000) their ordering bonuses.
void add_ordering_bonuses(move_record* list, int count, move_record hash_move);
// Raises the history score of a quiet move that raised alpha, halving the table on overflow.
void reward_history(move_record m, int bonus);
// Remembers a quiet move that cut off at this ply as the first killer.
void remember_killer(move_record m, int score, bool in_check_now);
// Sum of both sides' piece and pawn material.
int material_sum();
// Extension in half plies for the move just made; recaptures count only when full is set.
int move_extension(int full, int amount);

#endif
