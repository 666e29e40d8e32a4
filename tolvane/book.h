// Polyglot opening book: the book file, its position key, look-up and the weighted move choice.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board.h"

// One record of a Polyglot book file: 16 bytes, big-endian, sorted by key (unsigned).
// move bits: to file 0-2, to row 3-5, from file 6-8, from row 9-11 (row 0 = rank 1),
// promotion 12-14 (0 none, 1 knight, 2 bishop, 3 rook, 4 queen); castling is written as the
// king taking its own rook (e1h1, e1a1, e8h8, e8a8).
struct book_entry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
    uint32_t learn; // read, not used
};

constexpr int BOOK_MAX_ENTRIES = 100; // entries of one position that are considered
constexpr int BOOK_TEXT_SIZE   = 8;   // room for a book move text

extern FILE* book_file; // open book, or null

// (Re)opens the file named by the book setting and reports it; sets book_loaded. Anything
// but a regular file (a pipe, a device) is missing.
void open_book();
// Closes the book; book_loaded := 0.
void close_book();

// Polyglot key of FEN text "placement side castling ep" (later fields ignored).
uint64_t polyglot_key(const char* fen);
// Reads the next 16-byte record; returns 0, or 1 at the end of the file (or a read error).
int read_book_entry(FILE* file, book_entry* entry);
// Index of the first entry whose key is not below key (the last entry when all are below),
// with that entry; -1 and an entry with another key when the file holds no whole entry.
int64_t find_book_key(FILE* file, uint64_t key, book_entry* entry);
// Coordinate text of a book move for the current position (at least BOOK_TEXT_SIZE bytes):
// from, to, promotion letter; the king taking its own rook becomes the king's castling move
// when that side's king stands on e1 / e8. Returns 0 when the move field is no move.
int book_move_to_text(char* text, unsigned move);
// Book move text for the current position, or "" when the book has none. Counts misses,
// prints the draw and the entries' shares.
void book_probe(char* text);

// The book step of a thinking search: when the book may be asked and gives a legal move,
// prints the book-move line, stores the move in best and returns 1; else 0.
int book_think_move(move_record* best);
