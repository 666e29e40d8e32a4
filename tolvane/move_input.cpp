// Move text from the interface, matched against the generated moves and made.
#include "move_input.h"

#include <cstdio>
#include <cstring>

#include "board.h"
#include "engine_state.h"
#include "make_move.h"
#include "movegen.h"

namespace {

bool is_file(char c) {
    return c >= 'a' && c <= 'h';
}
bool is_rank(char c) {
    return c >= '1' && c <= '8';
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Column from the file letter, row counted down from rank 8, so "a8" is 0 and "h1" is 63; for "e2"
// it is 4 + 8 * (8 - 2) = 52.
int text_square(const char* t) {
    return (t[0] - 'a') + 8 * ('8' - t[1]);
}

} // namespace

int move_type_from_text(int from, int to, const char* text) {
    if (from < 0 || from > 63 || to < 0 || to > 63) return 0;
    // Outside Fischer random a king move is read from the text alone: e1 or e8 to the c or g file
    // on rank 1 or 8 is castling, and any other king move gets 0.
    if (!is_fischer_random() && board_piece[from] == KING)
        return (text[0] == 'e' && (text[1] == '1' || text[1] == '8') &&
                (text[2] == 'c' || text[2] == 'g') && (text[3] == '1' || text[3] == '8'))
                   ? MOVE_CASTLE
                   : 0;
    if (board_piece[from] != PAWN) return 0;
    if (ep_square != -1 && to == ep_square) return MOVE_EN_PASSANT;
    // The double step is read from the ranks in the text, 2 to 4 or 7 to 5, not from the board.
    if ((text[1] == '2' && text[3] == '4') || (text[1] == '7' && text[3] == '5'))
        return MOVE_DOUBLE_STEP;
    // Squares 8 to 55 lie on ranks 7 to 2, so only a pawn reaching rank 8 or 1 reads a fifth
    // letter; "e7e8" has its terminator there and gets 0.
    if (to >= 8 && to <= 55) return 0;
    switch (text[4]) {
    case 'q':
    case 'Q':
        return MOVE_PROMOTE_QUEEN;
    case 'r':
    case 'R':
        return MOVE_PROMOTE_ROOK;
    case 'b':
    case 'B':
        return MOVE_PROMOTE_BISHOP;
    case 'n':
    case 'N':
        return MOVE_PROMOTE_KNIGHT;
    default:
        return 0;
    }
}

static bool is_castling_word(const char* text) {
    return std::strcmp(text, "O-O") == 0 || std::strcmp(text, "O-O-O") == 0;
}

int is_move_text(const char* text) {
    if (is_castling_word(text)) return 1;
    return is_file(text[0]) && is_digit(text[1]) && is_file(text[2]) && is_digit(text[3]);
}

int parse_and_make_move(const char* text) {
    int colour = side_to_move;
    int from, to, type;
    if (is_castling_word(text)) {
        // "O-O" ends at index 3, while "O-O-O" has a '-' there.
        bool is_short = text[3] == 0;
        from          = king_square[colour];
        to            = make_square(is_short ? 6 : 2, colour == WHITE ? 7 : 0);
        type          = MOVE_CASTLE;
    } else {
        // Letter, digit, letter, digit; a digit off the board is an illegal move.
        if (!is_move_text(text)) {
            std::printf("Error (unknown command): %s\n", text);
            return 0;
        }
        // Digits 0 and 9 pass is_move_text, so "e9e8" is reported as an illegal move rather than
        // an unknown command.
        if (!is_rank(text[1]) || !is_rank(text[3])) {
            std::printf("Illegal move: %s\n", text);
            return 0;
        }
        from = text_square(text);
        to   = text_square(text + 2);
        type = MOVE_NORMAL;
        // King takes its own rook: castling on that rook's wing.
        if (board_piece[from] == KING && board_piece[to] == ROOK &&
            board_color[from] == board_color[to]) {
            int c   = board_color[from];
            int row = c == WHITE ? 7 : 0;
            // The rook's start square is turned into the king's destination, the g or c file on
            // that side's back row, so it can match a generated castling move.
            if (to == rook_start_square[c][CASTLE_SHORT])
                to = make_square(6, row);
            else if (to == rook_start_square[c][CASTLE_LONG])
                to = make_square(2, row);
            type = MOVE_CASTLE;
        }
        // In standard chess this also turns e1g1 into castling; for a Fischer random king it
        // returns 0 and the type set above stays.
        int implied = move_type_from_text(from, to, text);
        if (implied) type = implied;
    }

    // generate_moves reads the killers at search_ply, so it starts at ply 0; the scores do not
    // affect the match.
    search_ply = 0;
    move_record list[MAX_MOVES];
    int count = generate_moves(list);
    for (int i = 0; i < count; ++i) {
        // From, to and type must all agree, so "e7e8" with no letter matches none of the four
        // promotions and ends as an illegal move.
        if (list[i].from != from || list[i].to != to || list[i].type != type) continue;
        // make_move refuses a pseudo-legal move it will not play; that ends the search and the
        // move is reported as illegal.
        if (make_move(list[i])) return 1;
        break;
    }
    std::printf("Illegal move: %s\n", text);
    return 0;
}
