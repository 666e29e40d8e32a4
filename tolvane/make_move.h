// Making and taking back moves on the position; making is also the legality test.
#pragma once

#include <cassert>
#include <cstdint>

#include "board.h"
#include "engine_state.h"
#include "hash_keys.h"

// Plays move for side_to_move. Returns 1 when made; 0 when refused (illegal castling, own king
// left attacked, full history), with the position exactly as before.
inline int make_move(move_record move);
// Takes back the top record of game_history. Only after a make_move that returned 1.
inline void unmake_move();
// make_move on the long road and, when made, unmake_move; 1 when made.
int made_on_long_road_and_taken_back(move_record move);

// The key the position will have after move when it is an ordinary move, a capture or a double
// step; for castling, en passant and promotions the current key.
uint64_t key_after_move(move_record move);

// 1 when colour's king stands on its castling start square (e1/e8 in standard chess, its back
// rank in Fischer random) and its own rook on the castling-rook square of wing.
inline int castle_pieces_in_place(int colour, int wing) {
    const int row  = colour == WHITE ? 7 : 0;
    const int king = king_square[colour], rook = rook_start_square[colour][wing];
    if (is_fischer_random()) {
        if (square_row(king) != row || rook < 0 || rook > 63 || square_row(rook) != row ||
            !(wing == CASTLE_SHORT ? rook > king : rook < king))
            return 0;
    } else if (king != make_square(4, row) ||
               rook != make_square(wing == CASTLE_SHORT ? 7 : 0, row)) {
        return 0;
    }
    return board_piece[king] == KING && board_color[king] == colour && board_piece[rook] == ROOK &&
           board_color[rook] == colour;
}

// The roads of make_move and unmake_move other than the short ones below (make_move.cpp):
// castling, en passant, promotions and plain moves that need a test; taking back the board of
// any but a plain move, from its record, once unmake_move has restored the rest. The move
// comes as its four fields, as the short road holds them.
int make_move_on_long_road(int score, int from, int to, int type);
// With at least one move made: works out whether the side to move is in check and, when it is
// not, its pinned men, both kept in the top record, as the first make_move of the position
// would. 1 when not in check.
int learn_check_and_pins();
void unmake_any_move(const history_record& rec);

// Moves that need none of castling, en passant and promotion: ordinary moves, captures and
// double steps.
inline bool is_plain_move_type(int type) {
    return type == MOVE_NORMAL || type == MOVE_DOUBLE_STEP;
}

// The man of colour and kind goes from -> to (an empty square, or one just emptied) on the
// board alone: both arrays and one change of the set.
inline void shift_man(int from, int to, int colour, int kind) {
    board_color[from] = NO_COLOR;
    board_piece[from] = NO_PIECE;
    board_color[to]   = colour;
    board_piece[to]   = kind;
    colour_squares[colour] ^= square_bit(from) | square_bit(to);
}

// Fills rec, the next free history record, with move, the kind it takes and the state as it is
// before the move; check and checker are worked out when asked.
[[gnu::always_inline]] inline void push_record(history_record& rec, move_record move,
                                               int captured) {
    rec.move          = move;
    rec.captured      = captured;
    rec.castle_rights = castle_rights;
    rec.ep_square     = ep_square;
    rec.fifty_counter = fifty_counter;
    rec.hash_key      = hash_key;
    rec.gives_check   = -1;
    rec.checker       = NOT_ASKED;
}

// The board, key, state and material changes of a plain move of the man of kind taking
// captured (NO_PIECE for none), recorded in rec, the next free history record; nothing is
// tested.
[[gnu::always_inline]] inline void play_plain_move(history_record& rec, move_record move, int mover,
                                                   int kind, int captured) {
    const int from = move.from, to = move.to, other = 1 - mover;
    const int old_rights = castle_rights, old_ep = ep_square, old_fifty = fifty_counter;
    const uint64_t old_key = hash_key;
    push_record(rec, move, captured);
    ++game_history_len;
    ++search_ply;
    side_to_move = other;

    const uint64_t* own = zobrist_keys.piece[mover][kind];
    uint64_t key = old_key ^ own[from] ^ own[to] ^ zobrist_keys.side[0] ^ zobrist_keys.side[1];
    shift_man(from, to, mover, kind);
    if (kind == KING) king_square[mover] = to;
    int fifty = kind == PAWN ? 0 : old_fifty + 1;
    if (captured != NO_PIECE) {
        key ^= zobrist_keys.piece[other][captured][to];
        colour_squares[other] ^= square_bit(to);
        --piece_counts[other][captured];
        update_material_sum(other);
        fifty = 0;
    }
    fifty_counter    = fifty;
    const int rights = old_rights & castle_mask[from] & castle_mask[to];
    if (rights != old_rights) {
        key ^= zobrist_keys.castle[old_rights] ^ zobrist_keys.castle[rights];
        castle_rights = rights;
    }
    if (old_ep != -1) {
        key ^= zobrist_keys.ep[old_ep];
        ep_square = -1;
    }
    if (move.type == MOVE_DOUBLE_STEP) {
        const int ep = mover == WHITE ? to + 8 : to - 8;
        key ^= zobrist_keys.ep[ep];
        ep_square = ep;
    }
    hash_key = key;
}

// In standard chess a castling is allowed only from e1/e8, over an empty d- or f-square: a
// king step of two files whose middle square is occupied is refused before anything else.
inline bool castle_refused_at_once(int from, int to) {
    return !is_fischer_random() && (to - from == 2 || from - to == 2) &&
           board_piece[(from + to) / 2] != NO_PIECE;
}

// The short road of make_move: a plain move, the position's check and pins known, not in
// check, a man that is neither the king nor pinned; nothing to test once the move is made.
// Its two tests: the move's type and the history's length (at least one record, room for one
// more), then the man of kind on from, with last the top record.
inline bool short_road_move(move_record move, int len) {
    return is_plain_move_type(move.type) &&
           static_cast<unsigned>(len - 1) < MAX_GAME_HISTORY - 1u;
}
inline bool short_road_man(int kind, const history_record& last, int from) {
    return kind != KING && last.gives_check == 0 && !((last.pinned >> from) & 1);
}

// Whether make_move takes move on the short road.
[[gnu::always_inline]] inline bool takes_short_road(move_record move) {
    const int len = game_history_len;
    return short_road_move(move, len) &&
           short_road_man(board_piece[move.from], game_history[len - 1], move.from);
}

// make_move of a move that takes_short_road: mover is side_to_move.
[[gnu::always_inline]] inline void make_move_on_short_road(move_record move, int mover) {
    history_record& rec = game_history[game_history_len];
    play_plain_move(rec, move, mover, board_piece[move.from], board_piece[move.to]);
    assert(position_is_consistent());
}

// Whether move is a castling that castle_refused_at_once.
inline bool refused_at_once(move_record move) {
    return move.type == MOVE_CASTLE && castle_refused_at_once(move.from, move.to);
}

// make_move of any other move.
inline int make_move_off_short_road(move_record move) {
    if (refused_at_once(move)) return 0;
    return make_move_on_long_road(move.score, move.from, move.to, move.type);
}

// 1 when move, one that does not take the short road, is legal: found by making it and taking
// it back.
inline int made_and_taken_back(move_record move) {
    if (refused_at_once(move)) return 0;
    return made_on_long_road_and_taken_back(move);
}

// make_move when the caller knows the side to move: mover is side_to_move.
[[gnu::always_inline]] inline int make_move_for(move_record move, int mover) {
    const int len = game_history_len;
    if (!short_road_move(move, len)) return make_move_off_short_road(move);
    if (!short_road_man(board_piece[move.from], game_history[len - 1], move.from))
        return make_move_on_long_road(move.score, move.from, move.to, move.type);
    make_move_on_short_road(move, mover);
    return 1;
}

inline int make_move(move_record move) {
    return make_move_for(move, side_to_move);
}

// unmake_move's first part: pops the top record, of a move by mover, and restores side,
// counters, rights and key from it. Returns the record.
[[gnu::always_inline]] inline const history_record& pop_record(int mover) {
    const int len             = game_history_len - 1;
    const history_record& rec = game_history[len];
    game_history_len          = len;
    --search_ply;
    side_to_move  = mover;
    castle_rights = rec.castle_rights;
    ep_square     = rec.ep_square;
    fifty_counter = rec.fifty_counter;
    hash_key      = rec.hash_key;
    return rec;
}

// unmake_move's board part for a plain move by mover of the man of kind from -> to that took
// captured (NO_PIECE for none).
[[gnu::always_inline]] inline void take_back_plain_move(int mover, int from, int to, int kind,
                                                        int captured) {
    const int other = 1 - mover;
    shift_man(to, from, mover, kind);
    if (kind == KING) king_square[mover] = from;
    if (captured != NO_PIECE) {
        place_man(to, other, captured);
        ++piece_counts[other][captured];
        update_material_sum(other);
    }
}

// unmake_move when the caller knows the mover of the top record.
[[gnu::always_inline]] inline void unmake_move_for(int mover) {
    const history_record& rec = pop_record(mover);
    if (!is_plain_move_type(rec.move.type)) {
        unmake_any_move(rec);
        return;
    }
    take_back_plain_move(mover, rec.move.from, rec.move.to, board_piece[rec.move.to],
                         rec.captured);
    assert(position_is_consistent());
}

// unmake_move of a move made on the short road by mover, when the caller knows what its record
// holds: the man of kind went from -> to and took captured.
[[gnu::always_inline]] inline void unmake_short_road_move(int mover, int from, int to, int kind,
                                                          int captured) {
    pop_record(mover);
    take_back_plain_move(mover, from, to, kind, captured);
    assert(position_is_consistent());
}

inline void unmake_move() {
    unmake_move_for(1 - side_to_move);
}
