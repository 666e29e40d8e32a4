// Scorpio bitbase loader: the outside library "egbbso.so", its load call and the probe lists.
#pragma once

// Library entry points as they are called.
typedef void (*egbb_load_function)(const char* path, int cache_bytes, int load_type);
typedef int (*egbb_probe_function)(int player, int* pieces, int* squares);

constexpr int EGBB_MAX_MEN   = 8;     // men the probe lists hold (plus one ending entry)
constexpr int EGBB_NOT_KNOWN = 99999; // the library's answer for an unknown position

extern void* egbb_handle;                 // loaded library, or null
extern egbb_probe_function egbb_probe_fn; // its probe function, or null

// Cache size in bytes for mb megabytes: negative sizes give 0, sizes beyond the int range the
// largest whole number of megabytes that fits.
int egbb_cache_bytes(int mb);
// Most men a probe may have: egbb_men within 0..EGBB_MAX_MEN.
int egbb_men_limit();

// Loads the library with the current settings; egbb_loaded := 1 on success, else 0.
void egbb_load();
// Releases the library ("Can't unload bitbases" when that fails); clears the handle, the
// probe function and egbb_loaded in any case.
void egbb_unload();
// Loads "egbbso.so" from the working directory and calls its load function with path,
// cache_bytes and the load-type setting. Returns 1 when both functions were found. A file that
// is no whole shared object of this build, or one with a symbol it cannot bind, is refused
// ("EgbbProbe not Loaded!").
int egbb_load_library(const char* path, int cache_bytes);
// Probes the current position; 1 with the library's score, 0 when it is not known (or has
// more than EGBB_MAX_MEN men, or no library is loaded).
int egbb_probe(int* score);

// The search's bitbase step at a node of depth (half plies) and ply search_ply: probes when
// the position has few enough men for that depth and ply and turns a known answer into a
// search score. Returns 1 with that score, else 0.
int egbb_search_probe(int depth, int* score);
