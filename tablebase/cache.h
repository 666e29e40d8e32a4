// Block caches (distance-to-mate codes and win/draw/loss values), block-offset tables,
// block fetch and statistics.
#ifndef GTB_CACHE_H
#define GTB_CACHE_H

#include "gtb.h"

#include <cstdint>

enum { GTB_BLOCK_ENTRIES = 16384, GTB_HEADER_WORDS = 10, GTB_HEADER_BYTES = 40 };

// Per endgame: offsets null while the table is not loaded.
struct gtb_block_offsets {
    uint64_t base;  // always 0, added to every offset
    uint32_t count; // offsets, one per block of both sides and one for the end
    uint32_t* offsets;
};
extern gtb_block_offsets gtb_offsets[];

// Counters (the derived fields of gtb_stats are filled only by gtb_stats_read).
extern gtb_stats gtb_counters;

// Blocks per side of an endgame with this many positions per side.
inline uint32_t gtb_blocks_per_side(uint32_t max_index) {
    return (max_index - 1) / GTB_BLOCK_ENTRIES + 1;
}

// Reads and checks the endgame's block-offset table from its open file (nothing to do for
// uncompressed files or a loaded table); 0 when it cannot be read or is damaged.
int gtb_load_block_offsets(int id);
// Frees every block-offset table (all not loaded).
void gtb_offsets_free();

int gtb_dtm_cache_on();
int gtb_wdl_cache_on();
// DTM lookup; 1 with the code on a hit.
int gtb_dtm_cache_find(int id, int side, uint32_t index, uint16_t* code);
// Delivers the code from the cache or, when hard, by reading and decoding its block.
int gtb_dtm_block_get(int id, int side, uint32_t index, uint16_t* code, int hard);
// WDL lookup; 1 with the 2-bit value on a hit.
int gtb_wdl_cache_find(int id, int side, uint32_t index, unsigned* value);
// Copies the DTM block just delivered for (id, side, index) into a WDL block.
void gtb_wdl_fill_from_dtm(int id, int side, uint32_t index);

#endif
