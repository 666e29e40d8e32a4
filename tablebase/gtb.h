// Public interface of the GTB endgame tablebase prober: paths, start/stop, caches, probes.
#ifndef GTB_H
#define GTB_H

#include <cstdint>

// Probe lists: each side's squares (a1 = 0 .. h8 = 63, ended by 64) and a parallel list of
// piece codes (1 pawn, 2 knight, 3 bishop, 4 rook, 5 queen, 6 king, ended by 0). A list holds
// at most 16 men and its end mark; the prober reads no further than that.
enum { GTB_LIST_SIZE = 17, GTB_NO_SQUARE = 64 };
typedef uint32_t gtb_square_list[GTB_LIST_SIZE];
typedef uint8_t gtb_piece_list[GTB_LIST_SIZE];

// Probe results (gtb_info) and sides to move.
enum { GTB_DRAW = 0, GTB_WHITE_MATES = 1, GTB_BLACK_MATES = 2, GTB_ILLEGAL = 3 };
enum { GTB_WHITE_TO_MOVE = 0, GTB_BLACK_TO_MOVE = 1 };

// Availability bits returned by gtb_available_sets.
enum {
    GTB_SOME_3     = 0x1,
    GTB_COMPLETE_3 = 0x2,
    GTB_SOME_4     = 0x4,
    GTB_COMPLETE_4 = 0x8,
    GTB_SOME_5     = 0x10,
    GTB_COMPLETE_5 = 0x20
};

// Directory list: heap array of heap-allocated names ended by a null entry.
char** gtb_paths_new();
// Splits text at ';', appends a copy of each non-empty piece; null when the list cannot grow.
char** gtb_paths_append(char** list, const char* text);
// Frees every name and the array; returns null.
char** gtb_paths_free(char** list);

// Starts the prober; returns the report text ("info string GTB ..." lines) or null when
// verbosity is 0. The list must stay alive until gtb_stop.
char* gtb_start(int verbosity, int scheme, char** paths);
// Stops a started prober, then starts it with the new arguments.
char* gtb_restart(int verbosity, int scheme, char** paths);
void gtb_stop();
int gtb_is_started();
unsigned int gtb_available_sets();
const char* gtb_first_path();

// Block caches: cache_bytes split into 128ths, wdl_share of them for win/draw/loss blocks.
int gtb_cache_start(uint64_t cache_bytes, int wdl_share);
int gtb_cache_restart(uint64_t cache_bytes, int wdl_share);
void gtb_cache_stop();
void gtb_cache_clear();
int gtb_cache_enabled();

// Counters since the last clear; sizes in bytes; percentages 0..100.
struct gtb_stats {
    uint64_t dtm_hard_probes, dtm_soft_probes, dtm_hits, dtm_hard_misses, dtm_soft_misses;
    uint64_t blocks_loaded, failed_loads, dtm_nodes_compared;
    uint64_t wdl_hard_probes, wdl_soft_probes, wdl_hits, wdl_hard_unanswered, wdl_soft_unanswered,
        wdl_nodes_compared;
    uint64_t bytes_read;
    int files_opened;
    uint64_t dtm_cache_bytes, wdl_cache_bytes;
    double dtm_occupancy, wdl_occupancy;   // share of cache blocks in use
    double dtm_efficiency, wdl_efficiency; // share of answered probes served from memory
};
void gtb_stats_clear();
void gtb_stats_read(gtb_stats* out);
uint64_t gtb_offsets_memory();

// Probes: stm 0 White / 1 Black; ep square or 64; castling rights (any non-zero: no answer).
// Return 1 with the answer (info may be GTB_ILLEGAL), 0 when there is no answer.
int gtb_probe_dtm_hard(unsigned int stm, unsigned int ep, unsigned int castling,
                       const uint32_t* white_squares, const uint32_t* black_squares,
                       const uint8_t* white_pieces, const uint8_t* black_pieces, unsigned int* info,
                       unsigned int* plies);
int gtb_probe_dtm_soft(unsigned int stm, unsigned int ep, unsigned int castling,
                       const uint32_t* white_squares, const uint32_t* black_squares,
                       const uint8_t* white_pieces, const uint8_t* black_pieces, unsigned int* info,
                       unsigned int* plies);
int gtb_probe_wdl_hard(unsigned int stm, unsigned int ep, unsigned int castling,
                       const uint32_t* white_squares, const uint32_t* black_squares,
                       const uint8_t* white_pieces, const uint8_t* black_pieces,
                       unsigned int* info);
int gtb_probe_wdl_soft(unsigned int stm, unsigned int ep, unsigned int castling,
                       const uint32_t* white_squares, const uint32_t* black_squares,
                       const uint8_t* white_pieces, const uint8_t* black_pieces,
                       unsigned int* info);

#endif
