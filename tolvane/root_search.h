// Iterative deepening with aspiration windows and the search of the root position.
#ifndef TOLVANE_ROOT_SEARCH_H
#define TOLVANE_ROOT_SEARCH_H

#include "board.h"

extern int root_in_check;
extern int currmove_enabled;
extern int iteration_scores[101];

// Answers one search request: a book move or iterative deepening. best and ponder are
// no_move when there is none. A UCI ponder or analysis search that runs out of depth waits
// for "stop" or "ponderhit" before it returns.
void think(move_record* best, move_record* ponder);
// Searches the root position at depth (half plies) in the window (alpha, beta).
int search_root(int alpha, int beta, int depth);
// Score of the root move just made, searched as the legal-th move with extension ext.
int search_root_child(int alpha, int beta, int depth, int ext, int legal, int ordering_score);
// Clears the per-search tables and counters shared by think and the MultiPV driver.
void clear_search_tables();

#endif
