// Test-side indexer for tablebase positions, written apart from the prober's own tables.
#ifndef TB_REF_INDEX_H
#define TB_REF_INDEX_H

#include <cstdint>
#include <string>
#include <vector>

// Squares of one position in the order of the endgame's name: White's king and men, then
// Black's king and men (for "kqpkq": wk, q, p, bk, q).
struct ref_position {
    std::vector<int> white, black;
};

// Scheme name of an endgame ("krrbk" -> "kqqrk"): White's distinct piece letters renamed
// q, r, b in order of appearance, Black's piece renamed q, pawns kept.
std::string ref_scheme_of(const std::string& endgame);
// Positions per side of a scheme; 0 for an unknown one.
uint64_t ref_max_index(const std::string& scheme);
// Index of a position of the endgame; false when it has none.
bool ref_index(const std::string& endgame, const ref_position& p, uint64_t* index);
// King-pair number of (Black's king, White's king); -1 when none.
int ref_king_pair(int black_king, int white_king);
// Number of pairs / triples the test tables hold.
int ref_king_pairs();
int ref_pawn_pairs();
int ref_pawn_triples();
// The 145 endgame names in catalogue order.
const std::vector<std::string>& ref_endgames();

#endif
