// Position indexing: the shared index tables and the 25 indexing schemes.
#ifndef GTB_INDEXING_H
#define GTB_INDEXING_H

#include "catalogue.h"

#include <cstdint>

// Indexing schemes, named for their first endgame.
enum {
    GTB_S_KQK,
    GTB_S_KPK,
    GTB_S_KQKQ,
    GTB_S_KQQK,
    GTB_S_KQRK,
    GTB_S_KQKP,
    GTB_S_KQPK,
    GTB_S_KPPK,
    GTB_S_KPKP,
    GTB_S_KQQQK,
    GTB_S_KQQRK,
    GTB_S_KQRRK,
    GTB_S_KQRBK,
    GTB_S_KQQKQ,
    GTB_S_KQRKQ,
    GTB_S_KQQPK,
    GTB_S_KQRPK,
    GTB_S_KQPPK,
    GTB_S_KQPKQ,
    GTB_S_KPPKQ,
    GTB_S_KQQKP,
    GTB_S_KQRKP,
    GTB_S_KQPKP,
    GTB_S_KPPKP,
    GTB_S_KPPPK,
    GTB_SCHEMES
};

enum { GTB_NONE = -1, GTB_KING_PAIRS = 462 };

// Shared tables, filled by gtb_index_tables_init; GTB_NONE marks a missing number.
extern int gtb_kk_index[64][64];     // [Black king][White king] -> 0..461
extern int gtb_flip_type[64][64];    // [Black king][White king] -> bits 1 lr, 2 tb, 4 diagonal
extern int gtb_pair_index[64][64];   // two equal pieces -> 0..2015
extern uint32_t gtb_triple_base[64]; // C(m, 3)
extern int gtb_pawn_pair_index[24][48];
extern int gtb_pawn_pair48_index[48][48];
extern int gtb_pawn_triple_index[48][48][48];

// Builds every table above; king adjacency comes from the reach table.
void gtb_index_tables_init();

uint32_t gtb_scheme_max_index(int scheme);
gtb_index_fn gtb_scheme_index_fn(int scheme);

#endif
