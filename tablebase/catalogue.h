// Endgame catalogue, tablebase file naming, directory search and the pool of open files.
#ifndef GTB_CATALOGUE_H
#define GTB_CATALOGUE_H

#include <cstdint>
#include <cstdio>

enum { GTB_ENDGAMES = 145, GTB_MAX_MEN = 5, GTB_NAME_BUFFER = 4096, GTB_STATUS_UNAVAILABLE = 4 };

// Index function of a scheme: White's and Black's squares (king first, then the other men by
// code, queen down to pawn); 1 with the index, 0 (index UINT32_MAX) when it has none.
typedef int (*gtb_index_fn)(const uint32_t* white, const uint32_t* black, uint32_t* index);

struct gtb_endgame {
    int id;
    const char* name;   // White's letters then Black's, king first ("kqk" .. "kpppk")
    uint32_t max_index; // positions per side to move
    gtb_index_fn index_fn;
    FILE* file;    // open while the endgame is in the pool
    int status;    // 0 may be tried, GTB_STATUS_UNAVAILABLE until stop
    int next_path; // directory position where the next search begins
};

// 145 rows in catalogue order and an end row with id 145 and no name.
extern gtb_endgame gtb_endgames[GTB_ENDGAMES + 1];

// Directory list held by the running prober (copy of the caller's pointer array).
extern char** gtb_path_list;
extern int gtb_path_count; // directories, not counting the null entry
extern int gtb_opened[GTB_ENDGAMES];
extern int gtb_open_slots;
extern int gtb_uncompressed;

// Fills max_index and index_fn of every row from its indexing scheme.
void gtb_catalogue_init();
// Finds the endgame of White's then Black's zero-ended piece codes; 0 when there is none.
int gtb_find_endgame(const uint8_t* white, const uint8_t* black, int* id);
// Builds dir + "/" + name + suffix into out (size bytes); 0 when it does not fit.
int gtb_file_name(const char* dir, const char* name, int scheme, char* out, size_t size);
// Allocates the pool's slot array (every slot unused); 0 when memory is short.
int gtb_pool_init();
// Closes every pooled file and frees the slot array.
void gtb_pool_free();
// Opens the endgame's file through the pool (evicting the oldest); null when not found. Only
// regular files are taken; a pipe or a device of that name counts as missing.
FILE* gtb_open_file(int id);
// Reads four bytes as an unsigned little-endian number; 0 on a short read.
int gtb_read_u32(FILE* f, uint32_t* value);
// Reads the stored byte of an uncompressed file and decodes it; 0 (code 3) on failure.
int gtb_read_raw_value(int id, int side, uint32_t index, uint16_t* code);
// Positions the file at an absolute 64-bit offset; 0 on failure.
int gtb_seek(FILE* f, uint64_t offset);

#endif
