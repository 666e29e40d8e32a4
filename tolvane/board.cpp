// The process-wide position and its FEN reader and writer.
#include "board.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "attacks.h"
#include "engine_state.h"
#include "hash_keys.h"
#include "hash_table.h"
#include "search_tables.h"

// The first five members start zeroed. The sixth grid is laid out a8 first. It holds the values
// load_fen writes into castle_mask for kings on e1 and e8 with rooks in the corners, and 15 on
// every other square.
board_block the_board = {
    {},
    {},
    {},
    {},
    {},
    {
        // a   b   c   d   e   f   g   h
        7,  15, 15, 15, 3,  15, 15, 11, // 8
        15, 15, 15, 15, 15, 15, 15, 15, // 7
        15, 15, 15, 15, 15, 15, 15, 15, // 6
        15, 15, 15, 15, 15, 15, 15, 15, // 5
        15, 15, 15, 15, 15, 15, 15, 15, // 4
        15, 15, 15, 15, 15, 15, 15, 15, // 3
        15, 15, 15, 15, 15, 15, 15, 15, // 2
        13, 15, 15, 15, 12, 15, 15, 14, // 1
    },
};
int side_to_move;
int castle_rights;
int rook_start_square[2][2];
int ep_square;
int piece_material[2];
int pawn_material[2];
int total_material;
material_sums root_material;
int fifty_counter;
uint64_t hash_key;
history_record game_history[MAX_GAME_HISTORY];
int game_history_len;
int search_ply;
int loaded_in_check;
// These hold the checker and pins of the loaded position. position_is_consistent uses them while
// game_history is empty, and PINS_NOT_ASKED leaves the pin comparison out.
int loaded_checker = -1;
uint64_t loaded_pinned = PINS_NOT_ASKED;
// Holds the larger of the file and rank differences between two squares; it is refilled by every
// load_fen.
int square_distance[64][64];

namespace {

// The board is empty until the first load_fen (no move can be generated on it).
struct empty_board_at_start {
    // Runs during this file's dynamic initialisation and marks every square empty in board_color
    // and board_piece. This way nothing reads the zero-filled arrays as men before a FEN is
    // loaded.
    empty_board_at_start() {
        for (int sq = 0; sq < 64; ++sq) {
            board_color[sq] = NO_COLOR;
            board_piece[sq] = NO_PIECE;
        }
    }
} empty_board;

// Kind numbers are positions in piece_letters (p 0 to k 5), as read_board_field and write_fen use
// them. kind_values follows that order from pawn to queen.
const int kind_values[5] = {PAWN_VALUE, KNIGHT_VALUE, BISHOP_VALUE, ROOK_VALUE, QUEEN_VALUE};

const char piece_letters[] = "pnbrqk";

// Kind of a FEN piece letter of either case, or -1.
int piece_from_letter(char c) {
    // Upper case is folded first. For '\0', strchr finds the terminator, so the lower test turns
    // that case into -1. Example: 'N' gives 1 and 'x' gives -1.
    char lower    = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const char* p = std::strchr(piece_letters, lower);
    return (p && lower) ? static_cast<int>(p - piece_letters) : -1;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Next white-space-delimited word of text from pos into word (cut to size); 0 when none.
int next_field(const char* text, int& pos, char* word, int size) {
    while (text[pos] && is_space(text[pos])) ++pos;
    if (!text[pos]) return 0;
    int n = 0;
    // The whole word is consumed even past size - 1 characters, so the next call starts after it
    // although the copy was cut.
    while (text[pos] && !is_space(text[pos])) {
        if (n < size - 1) word[n++] = text[pos];
        ++pos;
    }
    word[n] = 0;
    return 1;
}

// Reports a refused FEN in the current protocol's error form.
int refuse_fen(const char* reason) {
    // Always returns 0, so callers can return its result as load_fen's failure.
    if (protocol_mode == PROTOCOL_UCI)
        std::printf("info string Illegal position: %s\n", reason);
    else
        std::printf("Error (illegal position): %s\n", reason);
    return 0;
}

// A position read from FEN text before it replaces the current one.
struct fen_position {
    int color[64];
    int piece[64];
    int side;
    int kings[2];
    int rights;
    int rook_square[2][2];
    int ep;
    int style_files; // 1 when file letters set a right, 0 for K/Q/k/q, -1 untouched
};

// Board field; 64 squares in eight ranks of eight. Returns 0 with a reason on bad text.
int read_board_field(const char* field, fen_position& fp, const char*& reason) {
    // Row 0 is the first rank in the text, rank 8. A slash is accepted only after exactly eight
    // files, and at most seven times. Digits 1..8 write runs of empty squares, while '0' and '9'
    // fall through to the letter test and are refused.
    int row = 0, file = 0;
    for (const char* c = field; *c; ++c) {
        if (*c == '/') {
            if (file != 8 || row == 7) return reason = "board field is not 64 squares", 0;
            ++row;
            file = 0;
        } else if (*c >= '1' && *c <= '8') {
            int run = *c - '0';
            // Example: after "k" the file is 1. A following "7" reaches 8 and is accepted; an "8"
            // would reach 9 and is refused.
            if (file + run > 8) return reason = "rank longer than eight squares", 0;
            for (int i = 0; i < run; ++i, ++file) {
                fp.color[make_square(file, row)] = NO_COLOR;
                fp.piece[make_square(file, row)] = NO_PIECE;
            }
        } else {
            int kind = piece_from_letter(*c);
            if (kind < 0) return reason = "unknown character in the board field", 0;
            if (file == 8) return reason = "rank longer than eight squares", 0;
            int sq       = make_square(file++, row);
            fp.piece[sq] = kind;
            fp.color[sq] = (*c >= 'A' && *c <= 'Z') ? WHITE : BLACK;
        }
    }
    if (row != 7 || file != 8) return reason = "board field is not 64 squares", 0;
    return 1;
}

// Men on the board: exactly one king a side, pawns on ranks 2 to 7, at most 8 pawns and
// 16 men a side.
int check_men(fen_position& fp, const char*& reason) {
    // men counts the king as well, so the limit of 16 includes it. Rows 0 and 7 are ranks 8 and 1.
    // kings[c] keeps the last king seen, which is the only one once the count check passes.
    int kings[2] = {0, 0}, pawns[2] = {0, 0}, men[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq) {
        int c = fp.color[sq];
        if (c == NO_COLOR) continue;
        ++men[c];
        if (fp.piece[sq] == KING) {
            ++kings[c];
            fp.kings[c] = sq;
        } else if (fp.piece[sq] == PAWN) {
            ++pawns[c];
            if (square_row(sq) == 0 || square_row(sq) == 7)
                return reason = "pawn on the first or last rank", 0;
        }
    }
    for (int c = 0; c < 2; ++c) {
        if (kings[c] != 1) return reason = "each side needs exactly one king", 0;
        if (pawns[c] > 8) return reason = "more than 8 pawns on one side", 0;
        if (men[c] > 16) return reason = "more than 16 men on one side", 0;
    }
    return 1;
}

// Outermost rook of colour on its back rank on the given side of its king, or -1.
int outermost_rook(const fen_position& fp, int colour, int wing) {
    // Walks from the corner file towards the king's file, so the first rook met is the outermost
    // one. A king standing on that corner file finds none.
    int row   = colour == WHITE ? 7 : 0;
    int kfile = square_file(fp.kings[colour]);
    int first = wing == CASTLE_SHORT ? 7 : 0, step = wing == CASTLE_SHORT ? -1 : 1;
    for (int file = first; file != kfile; file += step) {
        int sq = make_square(file, row);
        if (fp.piece[sq] == ROOK && fp.color[sq] == colour) return sq;
    }
    return -1;
}

// Grants colour's castling on wing with the rook on rook_sq when king and rook stand there.
void grant_castling(fen_position& fp, int colour, int wing, int rook_sq) {
    // A failed condition drops the right without an error. King and rook must both be on the
    // colour's back rank (row 7 for White), that square must hold the colour's rook, and the rook
    // must stand on the wing's side of the king. A repeated letter sets the same bit again and may
    // replace the rook square.
    int row  = colour == WHITE ? 7 : 0;
    int king = fp.kings[colour];
    if (rook_sq < 0 || square_row(king) != row || square_row(rook_sq) != row) return;
    if (fp.piece[rook_sq] != ROOK || fp.color[rook_sq] != colour) return;
    if (wing == CASTLE_SHORT ? rook_sq < king : rook_sq > king) return;
    static const int bits[2][2] = {{CASTLE_BLACK_LONG, CASTLE_BLACK_SHORT},
                                   {CASTLE_WHITE_LONG, CASTLE_WHITE_SHORT}};
    fp.rights |= bits[colour][wing];
    fp.rook_square[colour][wing] = rook_sq;
}

// Castling field: "-", K/Q/k/q, and in Fischer random also rook files A..H / a..h.
int read_castling_field(const char* field, fen_position& fp, const char*& reason) {
    // Each character is handled alone. In standard chess, K and Q need the king on the e-file of
    // its back rank and take the corner rook. In Fischer random they take the outermost rook, and
    // a file letter names the rook directly, its wing given by its side of the king. Any other
    // character refuses the FEN.
    if (std::strcmp(field, "-") == 0) return 1;
    bool fischer = is_fischer_random();
    for (const char* c = field; *c; ++c) {
        int colour = (*c >= 'A' && *c <= 'Z') ? WHITE : BLACK;
        int row    = colour == WHITE ? 7 : 0;
        char lower = colour == WHITE ? static_cast<char>(*c - 'A' + 'a') : *c;
        if (lower == 'k' || lower == 'q') {
            int wing = lower == 'k' ? CASTLE_SHORT : CASTLE_LONG;
            int rook;
            if (fischer) {
                rook           = outermost_rook(fp, colour, wing);
                fp.style_files = 0;
            } else {
                // Standard chess: king on e1/e8, rook in the corner.
                rook = fp.kings[colour] == make_square(4, row)
                           ? make_square(wing == CASTLE_SHORT ? 7 : 0, row)
                           : -1;
            }
            grant_castling(fp, colour, wing, rook);
        } else if (fischer && lower >= 'a' && lower <= 'h') {
            int file  = lower - 'a';
            int kfile = square_file(fp.kings[colour]);
            if (square_row(fp.kings[colour]) == row && file != kfile)
                grant_castling(fp, colour, file > kfile ? CASTLE_SHORT : CASTLE_LONG,
                               make_square(file, row));
            // style_files keeps the kind of the last letter read, and load_fen turns it into
            // castle_style.
            fp.style_files = 1;
        } else {
            return reason = "unknown character in the castling field", 0;
        }
    }
    return 1;
}

// En-passant field: "-" or a square; it counts only behind a pawn that just double-stepped.
int read_ep_field(const char* field, fen_position& fp, const char*& reason) {
    // A well-formed square that breaks the rule is dropped rather than refused. Example: with
    // White to move, e6 gives row '8' - '6' = 2 and needs a Black pawn on e5, which is sq + 8.
    fp.ep = -1;
    if (std::strcmp(field, "-") == 0) return 1;
    if (std::strlen(field) != 2 || field[0] < 'a' || field[0] > 'h' || field[1] < '1' ||
        field[1] > '8')
        return reason = "bad en-passant field", 0;
    int sq        = make_square(field[0] - 'a', '8' - field[1]);
    int row       = fp.side == WHITE ? 2 : 5;
    int pawn_sq   = fp.side == WHITE ? sq + 8 : sq - 8;
    int pawn_side = 1 - fp.side;
    if (square_row(sq) == row && fp.color[sq] == NO_COLOR && fp.piece[pawn_sq] == PAWN &&
        fp.color[pawn_sq] == pawn_side)
        fp.ep = sq;
    return 1;
}

// Example: a1 and c2 differ by two files and one rank, so their distance is 2.
void fill_square_distance() {
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            int df = square_file(a) - square_file(b), dr = square_row(a) - square_row(b);
            df                    = df < 0 ? -df : df;
            dr                    = dr < 0 ? -dr : dr;
            square_distance[a][b] = df > dr ? df : dr;
        }
}

// Sets piece_counts and the square sets from the board.
void count_pieces() {
    // Kings go into colour_squares but not into piece_counts, since only kinds below KING are
    // counted. men_on_board adds them back as 2.
    std::memset(piece_counts, 0, sizeof piece_counts);
    colour_squares[WHITE] = colour_squares[BLACK] = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (board_piece[sq] == NO_PIECE) continue;
        if (board_piece[sq] < KING) ++piece_counts[board_color[sq]][board_piece[sq]];
        colour_squares[board_color[sq]] |= square_bit(sq);
    }
}

// 1 when side 1 - fp.side (not to move) is in check on the board of fp (the attack test also
// reads the piece counts, which are counted for it and then again for the board restored).
int not_to_move_in_check(const fen_position& fp) {
    // in_check reads the global arrays, so fp's board is copied in, tested and copied back.
    // count_pieces runs after each swap, because piece_counts must describe whichever board
    // in_check reads and, last, the restored one.
    int saved_color[64], saved_piece[64], saved_kings[2];
    std::memcpy(saved_color, board_color, sizeof board_color);
    std::memcpy(saved_piece, board_piece, sizeof board_piece);
    std::memcpy(saved_kings, king_square, sizeof king_square);
    std::memcpy(board_color, fp.color, sizeof board_color);
    std::memcpy(board_piece, fp.piece, sizeof board_piece);
    std::memcpy(king_square, fp.kings, sizeof king_square);
    count_pieces();
    int check = in_check(1 - fp.side);
    std::memcpy(board_color, saved_color, sizeof board_color);
    std::memcpy(board_piece, saved_piece, sizeof board_piece);
    std::memcpy(king_square, saved_kings, sizeof king_square);
    count_pieces();
    return check;
}

} // namespace

int men_on_board() {
    int men = 2;
    for (int c = 0; c < 2; ++c)
        for (int k = PAWN; k <= QUEEN; ++k) men += piece_counts[c][k];
    return men;
}

// Nothing global changes until the board, the side and any castling and en-passant fields have all
// been read. A refused FEN therefore leaves the previous position in place. Words after the
// en-passant field are not read, and fifty_counter starts at 0.
int load_fen(const char* text) {
    fen_position fp;
    const char* reason = nullptr;
    char field[128];
    int pos                             = 0;
    fp.rights                           = 0;
    fp.ep                               = -1;
    fp.style_files                      = -1;
    // The defaults are a1, h1, a8 and h8 (row 7 is White's back rank); they stay for any right the
    // FEN does not grant.
    fp.rook_square[WHITE][CASTLE_LONG]  = 56;
    fp.rook_square[WHITE][CASTLE_SHORT] = 63;
    fp.rook_square[BLACK][CASTLE_LONG]  = 0;
    fp.rook_square[BLACK][CASTLE_SHORT] = 7;

    if (!next_field(text, pos, field, sizeof field)) return refuse_fen("empty FEN");
    // A legal board field has at most 64 letters and seven slashes, 71 characters. A word cut to
    // 127 characters by next_field is still refused here.
    if (std::strlen(field) > 71) return refuse_fen("board field too long");
    if (!read_board_field(field, fp, reason) || !check_men(fp, reason)) return refuse_fen(reason);
    // The test field[1] != 0 requires a one-character word.
    if (!next_field(text, pos, field, sizeof field) || field[1] != 0 ||
        (field[0] != 'w' && field[0] != 'b'))
        return refuse_fen("side to move must be w or b");
    fp.side = field[0] == 'w' ? WHITE : BLACK;
    // This runs before the castling and en-passant fields are read. Those fields use fp.side and
    // fp.kings but do not change the board.
    if (not_to_move_in_check(fp)) return refuse_fen("the side not to move is in check");
    if (next_field(text, pos, field, sizeof field)) {
        if (!read_castling_field(field, fp, reason)) return refuse_fen(reason);
        if (next_field(text, pos, field, sizeof field) && !read_ep_field(field, fp, reason))
            return refuse_fen(reason);
    }

    std::memcpy(board_color, fp.color, sizeof board_color);
    std::memcpy(board_piece, fp.piece, sizeof board_piece);
    std::memcpy(king_square, fp.kings, sizeof king_square);
    std::memcpy(rook_start_square, fp.rook_square, sizeof rook_start_square);
    side_to_move  = fp.side;
    castle_rights = fp.rights;
    ep_square     = fp.ep;
    // castle_style changes only in Fischer random, and only when a K, Q or file letter was read: a
    // file letter gives "AHah", while K or Q gives "OO".
    if (fp.style_files >= 0 && is_fischer_random())
        std::snprintf(castle_style, sizeof castle_style, "%s", fp.style_files ? "AHah" : "OO");
    computer_side = NO_COLOR;

    count_pieces();

    // Masks: king squares, then the rook square of every right held.
    for (int sq = 0; sq < 64; ++sq) castle_mask[sq] = 15;
    // Each king's square gets 12 or 3, and each held right's rook square gets 13, 14, 7 or 11.
    // These are the same values as the start grid in the_board.
    castle_mask[king_square[WHITE]] = 12;
    castle_mask[king_square[BLACK]] = 3;
    if (castle_rights & CASTLE_WHITE_LONG) castle_mask[rook_start_square[WHITE][CASTLE_LONG]] = 13;
    if (castle_rights & CASTLE_WHITE_SHORT)
        castle_mask[rook_start_square[WHITE][CASTLE_SHORT]] = 14;
    if (castle_rights & CASTLE_BLACK_LONG) castle_mask[rook_start_square[BLACK][CASTLE_LONG]] = 7;
    if (castle_rights & CASTLE_BLACK_SHORT)
        castle_mask[rook_start_square[BLACK][CASTLE_SHORT]] = 11;

    game_history_len = 0;
    search_ply       = 0;
    fifty_counter    = 0;
    ponder_pending   = 0;
    // book_misses and the hash tables are reset only under the xboard protocol.
    if (protocol_mode == PROTOCOL_XBOARD) book_misses = 0;
    update_material_sums();
    std::memset(history_table, 0, sizeof history_table);
    fill_square_distance();
    if (protocol_mode == PROTOCOL_XBOARD) clear_hash_tables();
    // The hash key, the checker and the consistency test come last, since they read the board,
    // counts and material just set. checking_piece also needs the piece_counts from count_pieces.
    compute_hash_key();
    loaded_checker  = checking_piece(side_to_move);
    loaded_in_check = loaded_checker >= 0;
    loaded_pinned   = PINS_NOT_ASKED;
    assert(position_is_consistent());
    return 1;
}

// Writes the board, side, castling and en-passant fields only, using K/Q/k/q letters even in
// Fischer random. out needs room for 82 characters with the terminator (71 + 10 + 1).
void write_fen(char* out) {
    int n = 0;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            int sq = make_square(file, row);
            if (board_color[sq] == NO_COLOR) {
                ++empty;
                continue;
            }
            // A run of empty squares is written as its count when a man or the end of the rank
            // closes it.
            if (empty) out[n++] = static_cast<char>('0' + empty);
            empty    = 0;
            char c   = piece_letters[board_piece[sq]];
            out[n++] = board_color[sq] == WHITE ? static_cast<char>(c - 'a' + 'A') : c;
        }
        if (empty) out[n++] = static_cast<char>('0' + empty);
        if (row < 7) out[n++] = '/';
    }
    out[n++] = ' ';
    out[n++] = side_to_move == WHITE ? 'w' : 'b';
    out[n++] = ' ';
    if (castle_rights == 0) out[n++] = '-';
    if (castle_rights & CASTLE_WHITE_SHORT) out[n++] = 'K';
    if (castle_rights & CASTLE_WHITE_LONG) out[n++] = 'Q';
    if (castle_rights & CASTLE_BLACK_SHORT) out[n++] = 'k';
    if (castle_rights & CASTLE_BLACK_LONG) out[n++] = 'q';
    out[n++] = ' ';
    if (ep_square < 0) {
        out[n++] = '-';
    } else {
        out[n++] = static_cast<char>('a' + square_file(ep_square));
        out[n++] = static_cast<char>('8' - square_row(ep_square));
    }
    out[n] = 0;
}

// Recounts everything from board_color and board_piece and compares it with the state kept move by
// move: counts, square sets, material, castling rooks, the cached check, checker and pins, the
// en-passant pawn and the hash key. Returns 0 at the first mismatch.
int position_is_consistent() {
    int counts[2][5] = {}, kings[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq) {
        int c = board_color[sq], k = board_piece[sq];
        if ((c == NO_COLOR) != (k == NO_PIECE)) return 0;
        if (c == NO_COLOR) continue;
        if (c != WHITE && c != BLACK) return 0;
        if (k < 0 || k > KING) return 0;
        if (k == KING) {
            ++kings[c];
            if (king_square[c] != sq) return 0;
        } else {
            ++counts[c][k];
        }
    }
    if (kings[WHITE] != 1 || kings[BLACK] != 1) return 0;
    if (std::memcmp(counts, piece_counts, sizeof counts) != 0) return 0;
    for (int c = 0; c < 2; ++c) {
        uint64_t men = 0;
        for (int sq = 0; sq < 64; ++sq)
            if (board_color[sq] == c) men |= square_bit(sq);
        if (men != colour_squares[c]) return 0;
    }
    for (int c = 0; c < 2; ++c) {
        int pieces = 0;
        // piece_material covers knights to queens only. Pawns are kept in pawn_material, and kings
        // are in neither.
        for (int k = KNIGHT; k <= QUEEN; ++k) pieces += counts[c][k] * kind_values[k];
        if (pieces != piece_material[c] || counts[c][PAWN] * PAWN_VALUE != pawn_material[c])
            return 0;
    }
    // Every castling right has its king at home and its rook on the rook square.
    for (int c = 0; c < 2; ++c)
        for (int wing = 0; wing < 2; ++wing) {
            static const int bits[2][2] = {{CASTLE_BLACK_LONG, CASTLE_BLACK_SHORT},
                                           {CASTLE_WHITE_LONG, CASTLE_WHITE_SHORT}};
            if (!(castle_rights & bits[c][wing])) continue;
            // Only the king's row is compared, together with the rook's square and colour.
            int rook = rook_start_square[c][wing], row = c == WHITE ? 7 : 0;
            if (square_row(king_square[c]) != row || board_piece[rook] != ROOK ||
                board_color[rook] != c)
                return 0;
        }
    if (side_to_move_in_check() != in_check(side_to_move)) return 0;
    // The cached checker comes from the newest history record, or from load_fen when there is
    // none. NOT_ASKED skips the comparison.
    int checker =
        game_history_len > 0 ? game_history[game_history_len - 1].checker : loaded_checker;
    if (checker != NOT_ASKED && checker != checking_piece(side_to_move)) return 0;
    uint64_t pinned =
        game_history_len > 0 ? game_history[game_history_len - 1].pinned : loaded_pinned;
    if (pinned != PINS_NOT_ASKED && pinned != pinned_men(side_to_move)) return 0;
    // Applies the same pawn rule as read_ep_field, but without its row test.
    if (ep_square != -1) {
        if (ep_square < 0 || ep_square > 63 || board_color[ep_square] != NO_COLOR) return 0;
        int pawn_sq = side_to_move == WHITE ? ep_square + 8 : ep_square - 8;
        if (pawn_sq < 0 || pawn_sq > 63 || board_piece[pawn_sq] != PAWN ||
            board_color[pawn_sq] != 1 - side_to_move)
            return 0;
    }
    if (side_to_move != WHITE && side_to_move != BLACK) return 0;
    // The hash_key kept move by move must equal position_key's value for the same state.
    if (position_key() != hash_key) return 0;
    return 1;
}
