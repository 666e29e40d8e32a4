// Test tablebase files: stored-byte coding and files in the compressed or plain layout.
#ifndef TB_TABLE_FILES_H
#define TB_TABLE_FILES_H

#include "encoders.h"

#include <cstdint>
#include <string>

// Stored byte of a result for the side to move (0 White, 1 Black): info 0 draw,
// 1 White mates, 2 Black mates, 3 illegal; plies to mate. 255 when the value has no byte.
int store_byte(int side, int info, int plies);

// File name of an endgame's table in dir for a scheme (0 plain ".gtb").
std::string table_path(const std::string& dir, const std::string& name, int scheme);

// Whole file: a 40-byte header whose word 8 ends the offset table, then the offsets and the
// blocks of 16384 positions, White's first, each led by a byte the reader skips. The seed
// varies the lead bytes and the other header words. Scheme 0 gives the plain layout.
bytes table_image(int scheme, const bytes& white, const bytes& black, uint32_t seed);

// Writes bytes to a file; throws on failure.
void write_file(const std::string& path, const bytes& data);
void make_directory(const std::string& path);

// Little-endian word access for patching images.
uint32_t get_u32(const bytes& b, size_t at);
void put_u32(bytes& b, size_t at, uint32_t v);

#endif
