// The one process-wide position: board arrays, game state, move and history records, FEN text.
#pragma once

#include <cstdint>

// Colours (also `side_to_move`) and piece kinds as stored in `board_color` / `board_piece`.
constexpr int BLACK    = 0;
constexpr int WHITE    = 1;
constexpr int NO_COLOR = 6;

constexpr int PAWN     = 0;
constexpr int KNIGHT   = 1;
constexpr int BISHOP   = 2;
constexpr int ROOK     = 3;
constexpr int QUEEN    = 4;
constexpr int KING     = 5;
constexpr int NO_PIECE = 6;

// Move types of `move_record::type`.
constexpr int MOVE_NORMAL         = 1; // ordinary move or capture
constexpr int MOVE_CASTLE         = 2; // from = king square, to = c1/g1/c8/g8
constexpr int MOVE_EN_PASSANT     = 3; // to = ep_square
constexpr int MOVE_DOUBLE_STEP    = 4; // pawn two squares forward
constexpr int MOVE_PROMOTE_QUEEN  = 5;
constexpr int MOVE_PROMOTE_ROOK   = 6;
constexpr int MOVE_PROMOTE_BISHOP = 7;
constexpr int MOVE_PROMOTE_KNIGHT = 8;

// Bits of `castle_rights`.
constexpr int CASTLE_WHITE_SHORT = 1;
constexpr int CASTLE_WHITE_LONG  = 2;
constexpr int CASTLE_BLACK_SHORT = 4;
constexpr int CASTLE_BLACK_LONG  = 8;

// Second index of `rook_start_square`.
constexpr int CASTLE_LONG  = 0;
constexpr int CASTLE_SHORT = 1;

constexpr int MAX_MOVES        = 256;  // room every caller gives a move list
constexpr int MAX_GAME_HISTORY = 4096; // records of `game_history`

// Squares: 0 = a8 .. 7 = h8, 8 = a7 .. 56 = a1 .. 63 = h1.
constexpr int square_file(int sq) {
    return sq & 7;
}
constexpr int square_row(int sq) {
    return sq >> 3;
} // 0 = rank 8, 7 = rank 1
constexpr int make_square(int file, int row) {
    return row * 8 + file;
}

// Material values of the incremental sums.
constexpr int PAWN_VALUE   = 100;
constexpr int KNIGHT_VALUE = 325;
constexpr int BISHOP_VALUE = 325;
constexpr int ROOK_VALUE   = 500;
constexpr int QUEEN_VALUE  = 975;

// A move: ordering score (or search score), from, to, type. from = to = 0 is `no_move`.
struct move_record {
    int score;
    int from;
    int to;
    int type;
};
constexpr move_record no_move = {0, 0, 0, 0};

inline bool same_move(const move_record& a, const move_record& b) {
    return a.from == b.from && a.to == b.to && a.type == b.type;
}

// One made move and the state it changed, as it was before the move. One cache line each.
struct alignas(64) history_record {
    move_record move;
    int captured; // kind taken on `to`; NO_PIECE for none, castling and en passant
    int castle_rights;
    int ep_square;
    int fifty_counter;
    uint64_t hash_key;
    int gives_check; // 1 when the side to move after the move is in check; -1 until asked
    int checker;     // then the square of a checking piece, -1 none; NOT_ASKED until asked
    uint64_t pinned; // the side to move's men pinned to their king; PINS_NOT_ASKED until asked,
                     // and nothing at all while gives_check is -1 (set with gives_check)
};
constexpr int NOT_ASKED = -2;
// Every square: no set of pinned men (the king's own square is never in one).
constexpr uint64_t PINS_NOT_ASKED = ~uint64_t(0);

// The four material sums, index by colour.
struct material_sums {
    int piece[2];
    int pawn[2];
};

// The board arrays and what make and unmake keep beside them, in one block, so that the code
// that changes them reaches all of them from one address. Read them by the names below.
struct board_block {
    int color[64]; // NO_COLOR on an empty square
    int piece[64]; // NO_PIECE on an empty square
    // The squares of each colour's men as 64-bit sets (bit n = square n), kept with the two
    // arrays by place_man and remove_man, so that walks over the men need no scan of the board.
    uint64_t colour_squares[2];
    int king_square[2];
    int piece_counts[2][5]; // [colour][PAWN..QUEEN]; kings are not counted
    int castle_mask[64];    // castle_rights &= mask[from] & mask[to] after each move
};
extern board_block the_board;

// Position globals. Arrays with two entries are indexed by colour (BLACK 0, WHITE 1).
inline constexpr auto& board_color    = the_board.color;
inline constexpr auto& board_piece    = the_board.piece;
inline constexpr auto& colour_squares = the_board.colour_squares;
inline constexpr auto& king_square    = the_board.king_square;
inline constexpr auto& piece_counts   = the_board.piece_counts;
inline constexpr auto& castle_mask    = the_board.castle_mask;
extern int side_to_move;            // WHITE or BLACK
extern int castle_rights;           // CASTLE_* bits
extern int rook_start_square[2][2]; // [colour][CASTLE_LONG / CASTLE_SHORT]
extern int ep_square;               // en-passant target square, -1 none
extern int piece_material[2];       // knights, bishops, rooks, queens
extern int pawn_material[2];
extern int total_material;          // set by its users when they need it
extern material_sums root_material; // the sums when the current search started
extern int fifty_counter;           // plies since the last capture or pawn move
extern uint64_t hash_key;
extern history_record game_history[MAX_GAME_HISTORY];
extern int game_history_len;
extern int search_ply;
extern int loaded_in_check;         // 1 when the side to move of the loaded position is in check
extern int loaded_checker;          // the square of a checking piece there, -1 none
extern uint64_t loaded_pinned;      // its pinned men; PINS_NOT_ASKED until asked
extern int square_distance[64][64]; // king steps between two squares

// Sets the position from FEN text (board, side, castling, en passant; later fields ignored).
// Fields are separated by white space. Returns 1 when loaded; on text that is no legal chess
// position prints the error line of the current protocol, keeps the old position, returns 0.
int load_fen(const char* text);

// Writes "board side castling ep" into out (at least FEN_TEXT_SIZE bytes).
constexpr int FEN_TEXT_SIZE = 96;
void write_fen(char* out);

inline uint64_t square_bit(int sq) {
    return uint64_t(1) << sq;
}
// Lowest square of a non-empty set. Where registers hold 32 bits, two 32-bit counts (a
// 64-bit count is a library call there).
inline int lowest_square(uint64_t set) {
#if UINTPTR_MAX > 0xffffffffu
    return __builtin_ctzll(set);
#else
    uint32_t low = static_cast<uint32_t>(set);
    return low ? __builtin_ctz(low) : 32 + __builtin_ctz(static_cast<uint32_t>(set >> 32));
#endif
}
// Number of squares in a set, by halves of 32 bits (no library call on any target).
inline int count_squares(uint64_t set) {
    auto count32 = [](uint32_t x) {
        x = x - ((x >> 1) & 0x55555555u);
        x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
        x = (x + (x >> 4)) & 0x0f0f0f0fu;
        return static_cast<int>((x * 0x01010101u) >> 24);
    };
    return count32(static_cast<uint32_t>(set)) + count32(static_cast<uint32_t>(set >> 32));
}

// Puts a man on an empty square, and takes the man off an occupied square, in the arrays and
// the sets.
inline void place_man(int sq, int colour, int kind) {
    board_color[sq] = colour;
    board_piece[sq] = kind;
    colour_squares[colour] |= square_bit(sq);
}
inline void remove_man(int sq) {
    colour_squares[board_color[sq]] &= ~square_bit(sq);
    board_color[sq] = NO_COLOR;
    board_piece[sq] = NO_PIECE;
}

// Whether the last move gave check, worked out (from its record and the board) and recorded
// on the first question; in make_move.cpp.
int last_move_gives_check();
// Whether the side to move is in check, as recorded for the last move or the loaded position.
inline int side_to_move_in_check() {
    if (game_history_len == 0) return loaded_in_check;
    int check = game_history[game_history_len - 1].gives_check;
    return check >= 0 ? check : last_move_gives_check();
}

// Recomputes piece_material and pawn_material of colour from its piece_counts.
inline void update_material_sum(int colour) {
    const int* n           = piece_counts[colour];
    pawn_material[colour]  = n[PAWN] * PAWN_VALUE;
    piece_material[colour] = n[KNIGHT] * KNIGHT_VALUE + n[BISHOP] * BISHOP_VALUE +
                             n[ROOK] * ROOK_VALUE + n[QUEEN] * QUEEN_VALUE;
}
// The same for both colours.
inline void update_material_sums() {
    update_material_sum(BLACK);
    update_material_sum(WHITE);
}
// Pieces and pawns of both sides plus the two kings.
int men_on_board();

// Checks every incremental field (kings, counts, sums, square sets, key, masks, the recorded
// check and checker) against the board; 1 when consistent. Asserted in debug builds after set-up,
// make and unmake.
int position_is_consistent();
