// Pseudo-legal move generation over the mailbox, with ordering scores filled in on appending.
#include "movegen.h"

#include "attacks.h"
#include "make_move.h"
#include "search_tables.h"
#include "see.h"

move_record root_moves[MAX_MOVES];
int root_move_count;

namespace {

// Ordering scores.
constexpr int SCORE_MATE_KILLER     = 5000000;
constexpr int SCORE_QUEEN_PROMOTION = 4000000;
constexpr int SCORE_GOOD_CAPTURE    = 3000000;
constexpr int SCORE_KILLER1         = 2800000;
constexpr int SCORE_KILLER1_EARLIER = 2700000;
constexpr int SCORE_KILLER2         = 2600000;
constexpr int SCORE_KILLER2_EARLIER = 2500000;
constexpr int SCORE_KNIGHT_PROMO    = 2300000;
constexpr int SCORE_ROOK_PROMO      = 2200000;
constexpr int SCORE_BISHOP_PROMO    = 2100000;
constexpr int SCORE_BAD_CAPTURE     = 900000;
constexpr int SCORE_BAD_QUIESCENCE  = -1;

// Mailbox steps, in generation order.
const int knight_steps[8] = {-8, -12, -19, -21, 8, 12, 19, 21};
const int king_steps[8]   = {-1, 1, -10, 10, -11, -9, 9, 11};
const int bishop_steps[4] = {-11, -9, 11, 9};
const int rook_steps[4]   = {-1, 1, -10, 10};

// Killers match on from and to only.
bool killer_match(const move_record& k, int from, int to) {
    return k.from == from && k.to == to;
}

// Ordering score of a quiet move: mate killer, killers of this ply and two plies up, history.
int quiet_score(int from, int to) {
    int ply = search_ply;
    if (ply >= 0 && ply <= MAX_PLY) {
        bool earlier = ply >= 2;
        if (killer_match(mate_killer[ply], from, to)) return SCORE_MATE_KILLER;
        if (killer_match(killer1[ply], from, to)) return SCORE_KILLER1;
        if (earlier && killer_match(killer1[ply - 2], from, to)) return SCORE_KILLER1_EARLIER;
        if (killer_match(killer2[ply], from, to)) return SCORE_KILLER2;
        if (earlier && killer_match(killer2[ply - 2], from, to)) return SCORE_KILLER2_EARLIER;
    }
    return history_table[from][to];
}

// 100 x kind captured - kind of the mover; an empty target is an en-passant pawn.
int capture_gain(int from, int to) {
    int victim = board_piece[to] == NO_PIECE ? PAWN : board_piece[to];
    return 100 * victim - board_piece[from];
}

// Appends to a list that never passes MAX_MOVES.
struct move_list {
    move_record* moves;
    int count;
    void add(int from, int to, int type, int score) {
        if (count < MAX_MOVES) moves[count++] = {score, from, to, type};
    }
};

// Full list: types 1 to 4 by the ordering table, promotions by their fixed scores.
void add_special_move(int from, int to, int type, move_list& list) {
    int score;
    switch (type) {
    case MOVE_PROMOTE_QUEEN:
        score = SCORE_QUEEN_PROMOTION;
        break;
    case MOVE_PROMOTE_ROOK:
        score = SCORE_ROOK_PROMO;
        break;
    case MOVE_PROMOTE_BISHOP:
        score = SCORE_BISHOP_PROMO;
        break;
    case MOVE_PROMOTE_KNIGHT:
        score = SCORE_KNIGHT_PROMO;
        break;
    default:
        if (board_piece[to] == NO_PIECE)
            score = quiet_score(from, to);
        else
            score = (capture_is_bad({0, from, to, type}) ? SCORE_BAD_CAPTURE : SCORE_GOOD_CAPTURE) +
                    capture_gain(from, to);
    }
    list.add(from, to, type, score);
}

// Ordinary move or capture of the full list.
void add_move(int from, int to, move_list& list) {
    add_special_move(from, to, MOVE_NORMAL, list);
}

// Pawn move or capture; onto the first or last rank as four promotions.
void add_pawn_move(int from, int to, move_list& list) {
    if (to >= 8 && to <= 55) {
        add_move(from, to, list);
        return;
    }
    for (int type = MOVE_PROMOTE_QUEEN; type <= MOVE_PROMOTE_KNIGHT; ++type)
        add_special_move(from, to, type, list);
}

// Quiescence list: a pawn reaching the first or last rank promotes to a queen only.
void add_typed_capture(int from, int to, int type, move_list& list) {
    int score = type == MOVE_PROMOTE_QUEEN            ? SCORE_QUEEN_PROMOTION
                : capture_is_bad({0, from, to, type}) ? SCORE_BAD_QUIESCENCE
                                                      : SCORE_GOOD_CAPTURE + capture_gain(from, to);
    list.add(from, to, type, score);
}

// Quiescence capture (or push) from -> to; only a pawn onto the last rank promotes.
void add_capture(int from, int to, move_list& list) {
    bool promotes = board_piece[from] == PAWN && (to < 8 || to > 55);
    add_typed_capture(from, to, promotes ? MOVE_PROMOTE_QUEEN : MOVE_NORMAL, list);
}

// Target square of a mailbox step from sq, or -1 off the board.
inline int target(int sq, int step) {
    return mailbox120[mailbox64[sq] + step];
}

// Steps (knight, king) and rays (bishop, rook, queen) of one piece; captures_only keeps only
// enemy targets.
void piece_moves(int sq, const int* steps, int n, bool slides, bool captures_only,
                 move_list& list) {
    int enemy = 1 - side_to_move;
    for (int i = 0; i < n; ++i) {
        int to = sq;
        while ((to = target(to, steps[i])) >= 0) {
            if (board_color[to] == NO_COLOR) {
                if (!captures_only) add_move(sq, to, list);
                if (slides) continue;
            } else if (board_color[to] == enemy) {
                if (captures_only)
                    add_capture(sq, to, list);
                else
                    add_move(sq, to, list);
            }
            break;
        }
    }
}

// Pawn on sq: captures, push and double step; for quiescence only captures and the push to
// the last rank.
void pawn_moves(int sq, bool captures_only, move_list& list) {
    int colour = side_to_move, enemy = 1 - colour;
    int file = square_file(sq), row = square_row(sq);
    int ahead = colour == WHITE ? -8 : 8;
    // Captures towards file a, then file h.
    int left = sq + ahead - 1, right = sq + ahead + 1;
    bool promoting = colour == WHITE ? row == 1 : row == 6;
    if (captures_only && promoting && board_color[sq + ahead] == NO_COLOR)
        add_capture(sq, sq + ahead, list);
    if (file > 0 && board_color[left] == enemy) {
        if (captures_only)
            add_capture(sq, left, list);
        else
            add_pawn_move(sq, left, list);
    }
    if (file < 7 && board_color[right] == enemy) {
        if (captures_only)
            add_capture(sq, right, list);
        else
            add_pawn_move(sq, right, list);
    }
    if (captures_only || board_color[sq + ahead] != NO_COLOR) return;
    add_pawn_move(sq, sq + ahead, list);
    bool start = colour == WHITE ? row == 6 : row == 1;
    if (start && board_color[sq + 2 * ahead] == NO_COLOR)
        add_special_move(sq, sq + 2 * ahead, MOVE_DOUBLE_STEP, list);
}

// En-passant captures of the side to move.
void en_passant_moves(bool captures_only, move_list& list) {
    if (ep_square < 0) return;
    int colour  = side_to_move;
    int back    = colour == WHITE ? 8 : -8; // from ep_square towards the capturing pawns
    int file    = square_file(ep_square);
    int from[2] = {file > 0 ? ep_square + back - 1 : -1, file < 7 ? ep_square + back + 1 : -1};
    for (int sq : from) {
        if (sq < 0 || board_piece[sq] != PAWN || board_color[sq] != colour) continue;
        if (captures_only)
            add_typed_capture(sq, ep_square, MOVE_EN_PASSANT, list);
        else
            add_special_move(sq, ep_square, MOVE_EN_PASSANT, list);
    }
}

// Both lists: scan for own pieces (stopping after the last), then castling and en passant.
int generate(move_record* moves, bool captures_only) {
    move_list list{moves, 0};
    int colour = side_to_move;
    int left   = 1;
    for (int k = PAWN; k <= QUEEN; ++k) left += piece_counts[colour][k];
    for (int sq = 0; sq < 64 && left > 0; ++sq) {
        if (board_color[sq] != colour) continue;
        --left;
        switch (board_piece[sq]) {
        case PAWN:
            pawn_moves(sq, captures_only, list);
            break;
        case KNIGHT:
            piece_moves(sq, knight_steps, 8, false, captures_only, list);
            break;
        case BISHOP:
            piece_moves(sq, bishop_steps, 4, true, captures_only, list);
            break;
        case ROOK:
            piece_moves(sq, rook_steps, 4, true, captures_only, list);
            break;
        case QUEEN:
            piece_moves(sq, bishop_steps, 4, true, captures_only, list);
            piece_moves(sq, rook_steps, 4, true, captures_only, list);
            break;
        case KING:
            piece_moves(sq, king_steps, 8, false, captures_only, list);
            break;
        }
    }
    if (!captures_only) {
        int row       = colour == WHITE ? 7 : 0;
        int short_bit = colour == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
        int long_bit  = colour == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
        if ((castle_rights & short_bit) && castle_pieces_in_place(colour, CASTLE_SHORT))
            add_special_move(king_square[colour], make_square(6, row), MOVE_CASTLE, list);
        if ((castle_rights & long_bit) && castle_pieces_in_place(colour, CASTLE_LONG))
            add_special_move(king_square[colour], make_square(2, row), MOVE_CASTLE, list);
    }
    en_passant_moves(captures_only, list);
    return list.count;
}

} // namespace

int generate_moves(move_record* list) {
    return generate(list, false);
}

int generate_captures(move_record* list) {
    return generate(list, true);
}

int generate_root_moves() {
    root_move_count = generate_moves(root_moves);
    int legal       = 0;
    for (int i = 0; i < root_move_count; ++i)
        if (make_move(root_moves[i])) {
            ++legal;
            unmake_move();
        }
    return legal;
}

uint64_t perft(int depth) {
    if (depth <= 0) return 1;
    move_record list[MAX_MOVES];
    int count      = generate_moves(list);
    uint64_t nodes = 0;
    for (int i = 0; i < count; ++i)
        if (make_move(list[i])) {
            nodes += perft(depth - 1);
            unmake_move();
        }
    return nodes;
}
