// Test tablebases from the solver: stored values in index order and whole directories.
#ifndef TB_TEST_TABLES_H
#define TB_TEST_TABLES_H

#include "encoders.h"
#include "ref_index.h"

#include <string>
#include <vector>

// Stored bytes of a solved endgame ("k" + White's men + "k") for one side to move, in the
// order of the test indexer; throws when two placements of one index disagree.
const bytes& stored_values(const std::string& endgame, int side);

// Writes the tables of the endgames into dir in the scheme (files of the same endgame,
// scheme and seed are written once per process).
void write_tables(const std::string& dir, const std::vector<std::string>& endgames, int scheme,
                  uint32_t seed = 1);

// Writes a table of an endgame in scheme 4 that scores every position a draw.
void write_draw_table(const std::string& dir, const std::string& endgame);

// Solver result (info, plies) of a position in name order, side to move 0 White, 1 Black.
void solved_value(const std::string& endgame, const ref_position& p, int side, int* info,
                  int* plies);

#endif
