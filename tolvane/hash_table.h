// Transposition table (buckets of four entries) and evaluation cache, keyed by hash_key.
#pragma once

#include <cstdint>

#include "board.h"

// Entry layout, 16 bytes.
struct tt_entry {
    uint32_t key_low;
    uint32_t key_high;
    int16_t score; // mate scores relative to the node
    int16_t depth; // game_history_len + remaining depth in half plies
    uint8_t flag;  // TT_EXACT, TT_UPPER, TT_LOWER
    uint8_t from;
    uint8_t to;
    uint8_t type;
};
struct evalcache_entry {
    uint32_t key_low;
    uint32_t key_high;
    int32_t value;
    int32_t unused; // pads the entry to 16 bytes
};

constexpr int TT_EXACT = 1;
constexpr int TT_UPPER = 2;
constexpr int TT_LOWER = 3;

constexpr int EVALCACHE_MISS = -9999;
constexpr int MIN_HASH_MB    = 8;

extern tt_entry* tt_table;
extern evalcache_entry* evalcache_table;
extern uint64_t tt_entry_count;
extern uint64_t evalcache_entry_count;
// The evaluation cache as allocated: its slot count, and whether that count is a power of two,
// so that the slot index, the key modulo the count, is a mask of the key.
extern uint64_t evalcache_slots;
extern bool evalcache_masked;

inline uint64_t evalcache_index(uint64_t key) {
    return evalcache_masked ? key & (evalcache_slots - 1) : key % evalcache_slots;
}

// Ask the memory system early for the cache slot of key, and for its transposition bucket too.
inline void prefetch_evalcache_slot(uint64_t key) {
    if (evalcache_table) __builtin_prefetch(&evalcache_table[evalcache_index(key)]);
}
inline void prefetch_hash_entries(uint64_t key) {
    if (tt_table) __builtin_prefetch(&tt_table[static_cast<uint32_t>(key) & (tt_entry_count - 4)]);
    prefetch_evalcache_slot(key);
}

// Largest hash size in MB that this machine can address.
int max_hash_mb();
// Sets both entry counts for a hash of mb MB (cache at mb / 8), clamped to
// MIN_HASH_MB..max_hash_mb(). Returns the size used.
int set_hash_size_mb(int64_t mb);
// Allocates both tables (zeroed); on failure prints the out-of-memory line and exits with 1.
void alloc_hash_tables();
void free_hash_tables();
void clear_hash_tables();

void tt_store(int depth, int flag, move_record move, int score);
// Looks up hash_key. Outputs start as 0, 0, no_move, 32767, 0.
void tt_probe(int depth, int& stored_depth, int& flag, move_record& move, int& score,
              int& sufficient);

void evalcache_store(int value);
// The stored value for hash_key, or EVALCACHE_MISS.
int evalcache_probe();
