// Make and unmake on the process-wide position, with the incremental key.
#include "make_move.h"

#include <cassert>

#include "attacks.h"
#include "engine_state.h"
#include "hash_keys.h"

namespace {

const int castle_bits[2][2] = {
    // long               short
    {CASTLE_BLACK_LONG, CASTLE_BLACK_SHORT}, // Black
    {CASTLE_WHITE_LONG, CASTLE_WHITE_SHORT}, // White
};

int promoted_kind(int type) {
    switch (type) {
    case MOVE_PROMOTE_QUEEN:
        return QUEEN;
    case MOVE_PROMOTE_ROOK:
        return ROOK;
    case MOVE_PROMOTE_BISHOP:
        return BISHOP;
    default:
        return KNIGHT;
    }
}

bool is_promotion(int type) {
    return type >= MOVE_PROMOTE_QUEEN && type <= MOVE_PROMOTE_KNIGHT;
}

// Whether a move of this type that took captured changes the piece counts (and so the
// material sums).
bool changes_material(int type, int captured) {
    return captured != NO_PIECE || type == MOVE_EN_PASSANT || is_promotion(type);
}

// Board and key changes of one square.
inline void put_piece(int sq, int colour, int kind) {
    place_man(sq, colour, kind);
    hash_key ^= zobrist_keys.piece[colour][kind][sq];
}
inline void take_piece(int sq) {
    hash_key ^= zobrist_keys.piece[board_color[sq]][board_piece[sq]][sq];
    remove_man(sq);
}
// The same on the board alone, for unmake_move, which restores the key from the record.
inline void set_square(int sq, int colour, int kind) {
    place_man(sq, colour, kind);
}
inline void clear_square(int sq) {
    remove_man(sq);
}

// Castling geometry of a king move to c1/g1/c8/g8: the wing, the rook's start and destination.
struct castle_plan {
    int wing;
    int rook_from;
    int rook_to;
};
castle_plan plan_castle(int colour, int king_to) {
    int row  = colour == WHITE ? 7 : 0;
    int wing = square_file(king_to) == 6 ? CASTLE_SHORT : CASTLE_LONG;
    return {wing, rook_start_square[colour][wing], make_square(wing == CASTLE_SHORT ? 5 : 3, row)};
}

// The step from square a towards square b when both lie on one rank, file or diagonal, else 0;
// diagonal tells which. n is the number of steps from a to the board edge along the step.
struct line {
    int step;
    bool diagonal;
    int n;
};
line line_towards(int a, int b) {
    int df = square_file(b) - square_file(a), dr = square_row(b) - square_row(a);
    int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
    if ((adf != adr && adf != 0 && adr != 0) || a == b) return {0, false, 0};
    int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    int file = square_file(a), row = square_row(a);
    int nf = sf > 0 ? 7 - file : sf < 0 ? file : 8;
    int nr = sr > 0 ? 7 - row : sr < 0 ? row : 8;
    return {8 * sr + sf, sf != 0 && sr != 0, nf < nr ? nf : nr};
}

// Whether the first piece from target along the line through the square through is a slider
// of colour attacker that moves along that line.
bool slider_behind(int target, int through, int attacker) {
    int df = square_file(through) - square_file(target),
        dr = square_row(through) - square_row(target);
    if (df != 0 && dr != 0 && df != dr && df != -dr) return false; // on no common line
    const int* counts = piece_counts[attacker];
    if (counts[QUEEN] + (df != 0 && dr != 0 ? counts[BISHOP] : counts[ROOK]) == 0) return false;
    line l = line_towards(target, through);
    for (int sq = target, i = 0; i < l.n; ++i) {
        sq += l.step;
        int k = board_piece[sq];
        if (k == NO_PIECE) continue;
        return board_color[sq] == attacker && (k == QUEEN || k == (l.diagonal ? BISHOP : ROOK));
    }
    return false;
}

// Whether the piece of colour on sq attacks target.
bool piece_attacks(int sq, int colour, int target) {
    int df = square_file(target) - square_file(sq), dr = square_row(target) - square_row(sq);
    int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
    switch (board_piece[sq]) {
    case PAWN:
        return adf == 1 && dr == (colour == WHITE ? -1 : 1);
    case KNIGHT:
        return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case KING:
        return adf <= 1 && adr <= 1;
    default: {
        line l = line_towards(sq, target);
        int k  = board_piece[sq];
        if (l.step == 0 || (k != QUEEN && k != (l.diagonal ? BISHOP : ROOK))) return false;
        int n = adf > adr ? adf : adr;
        for (int i = 1; i < n; ++i)
            if (board_piece[sq + i * l.step] != NO_PIECE) return false;
        return true;
    }
    }
}

// The square of a piece that checks the side to move, worked out on the first question in a
// position that is in check.
int checker_square() {
    int& known = game_history_len > 0 ? game_history[game_history_len - 1].checker : loaded_checker;
    if (known == NOT_ASKED) known = checking_piece(side_to_move);
    return known;
}

// The side to move's pinned men, worked out on the first question in a position (after the
// check, which makes the record's pinned set valid).
uint64_t pinned_here() {
    side_to_move_in_check();
    uint64_t& pinned =
        game_history_len > 0 ? game_history[game_history_len - 1].pinned : loaded_pinned;
    if (pinned == PINS_NOT_ASKED) pinned = pinned_men(side_to_move);
    return pinned;
}

// Whether to lies on the ray from king through from (from lies on a line from king): the only
// squares a man pinned on from may go to, as its moves never pass the king or the pinner.
bool on_ray_through(int king, int from, int to) {
    int df = square_file(from) - square_file(king), dr = square_row(from) - square_row(king);
    int tf = square_file(to) - square_file(king), tr = square_row(to) - square_row(king);
    return df * tr == dr * tf && (df > 0) == (tf > 0) && (df < 0) == (tf < 0) &&
           (dr > 0) == (tr > 0) && (dr < 0) == (tr < 0);
}

// Whether a move to to can end the check of the piece on checker against king: it takes the
// checker or, against a slider, stands between the two.
bool can_end_check(int king, int checker, int to) {
    if (to == checker) return true;
    int k = board_piece[checker];
    if (k != BISHOP && k != ROOK && k != QUEEN) return false;
    line l = line_towards(king, checker);
    for (int sq = king + l.step; sq != checker; sq += l.step)
        if (sq == to) return true;
    return false;
}

// Whether mover's king is attacked after mover's move from -> to. Before the move mover was
// in check when was_in_check; the other side never is. Outside check, a move that is no king
// move and no en-passant capture can only open a line to the king through from.
bool king_left_attacked(int mover, int from, bool king_moved, int type, bool was_in_check) {
    if (king_moved || was_in_check || type == MOVE_EN_PASSANT) return in_check(mover);
    return slider_behind(king_square[mover], from, 1 - mover);
}

// Whether mover's move from -> to checks the other king: by the piece that arrived on to or by
// a line opened through from. Castling, en passant and promotions take the full test.
bool move_gives_check(int mover, int from, int to, int type) {
    if (type == MOVE_CASTLE || type == MOVE_EN_PASSANT || is_promotion(type))
        return in_check(1 - mover);
    int king = king_square[1 - mover];
    return piece_attacks(to, mover, king) || slider_behind(king, from, mover);
}

// Whether every square from a to b (both included, same rank) is empty or holds the king or
// the rook that castle.
bool path_clear(int a, int b, int king, int rook) {
    int lo = a < b ? a : b, hi = a < b ? b : a;
    for (int sq = lo; sq <= hi; ++sq)
        if (board_piece[sq] != NO_PIECE && sq != king && sq != rook) return false;
    return true;
}

// Whether the castling from -> to of side_to_move is allowed: the right, king and rook in
// place, every square the two pass over empty (but for themselves), the king not in check and
// not passing an attacked square. The destination itself is tested after the move.
int castle_allowed(int from, int to) {
    int colour = side_to_move;
    int row    = colour == WHITE ? 7 : 0;
    if (to != make_square(6, row) && to != make_square(2, row)) return 0;
    castle_plan plan = plan_castle(colour, to);
    if (!(castle_rights & castle_bits[colour][plan.wing])) return 0;
    if (from != king_square[colour] || !path_clear(from, to, from, plan.rook_from)) return 0;
    if (!castle_pieces_in_place(colour, plan.wing) ||
        !path_clear(plan.rook_from, plan.rook_to, from, plan.rook_from))
        return 0;
    if (side_to_move_in_check()) return 0;
    int step = from < to ? 1 : -1;
    if (from != to)
        for (int sq = from + step; sq != to; sq += step)
            if (square_attacked(sq, colour)) return 0;
    return 1;
}

// Side, counters and the keys of side, en passant and rights after the board has changed.
void finish_move(int mover, int old_ep, int old_rights) {
    side_to_move = 1 - mover;
    hash_key ^= zobrist_keys.side[mover] ^ zobrist_keys.side[side_to_move];
    if (old_ep != -1) hash_key ^= zobrist_keys.ep[old_ep];
    if (ep_square != -1) hash_key ^= zobrist_keys.ep[ep_square];
    if (old_rights != castle_rights)
        hash_key ^= zobrist_keys.castle[old_rights] ^ zobrist_keys.castle[castle_rights];
    ++search_ply;
    ++game_history_len;
}

} // namespace

int last_move_gives_check() {
    history_record& rec = game_history[game_history_len - 1];
    rec.gives_check = move_gives_check(1 - side_to_move, rec.move.from, rec.move.to, rec.move.type);
    rec.pinned          = PINS_NOT_ASKED;
    return rec.gives_check;
}

int learn_check_and_pins() {
    if (side_to_move_in_check()) return 0;
    history_record& rec = game_history[game_history_len - 1];
    if (rec.pinned == PINS_NOT_ASKED) rec.pinned = pinned_men(side_to_move);
    return 1;
}

// make_move for every type of move, castlings only once allowed; make_move itself takes
// ordinary moves and double steps on a shorter road.
static int make_any_move(move_record move) {
    if (game_history_len >= MAX_GAME_HISTORY) return 0;
    int mover = side_to_move, other = 1 - mover;
    int from = move.from, to = move.to, type = move.type;
    int old_ep = ep_square, old_rights = castle_rights;
    const bool was_in_check = side_to_move_in_check();
    bool king_moved         = true;

    if (type == MOVE_CASTLE) {
        push_record(game_history[game_history_len], move, NO_PIECE);
        castle_plan plan = plan_castle(mover, to);
        take_piece(from);
        take_piece(plan.rook_from);
        put_piece(to, mover, KING);
        put_piece(plan.rook_to, mover, ROOK);
        king_square[mover] = to;
        castle_rights &= ~(castle_bits[mover][CASTLE_LONG] | castle_bits[mover][CASTLE_SHORT]);
        ep_square = -1;
        ++fifty_counter;
    } else {
        int kind     = board_piece[from];
        int captured = board_piece[to];
        push_record(game_history[game_history_len], move, captured);
        if (captured != NO_PIECE) {
            take_piece(to);
            --piece_counts[other][captured];
        }
        if (type == MOVE_EN_PASSANT) {
            int victim = mover == WHITE ? to + 8 : to - 8;
            take_piece(victim);
            --piece_counts[other][PAWN];
        }
        int placed = kind;
        if (is_promotion(type)) {
            placed = promoted_kind(type);
            --piece_counts[mover][PAWN];
            ++piece_counts[mover][placed];
        }
        hash_key ^= zobrist_keys.piece[mover][kind][from] ^ zobrist_keys.piece[mover][placed][to];
        shift_man(from, to, mover, placed);
        king_moved = kind == KING;
        if (king_moved) king_square[mover] = to;
        castle_rights &= castle_mask[from] & castle_mask[to];
        if (type == MOVE_DOUBLE_STEP)
            ep_square = mover == WHITE ? to + 8 : to - 8;
        else
            ep_square = -1;
        if (kind == PAWN || captured != NO_PIECE)
            fifty_counter = 0;
        else
            ++fifty_counter;
    }
    finish_move(mover, old_ep, old_rights);
    if (king_left_attacked(mover, from, king_moved, type, was_in_check)) {
        unmake_move();
        return 0;
    }
    if (changes_material(type, game_history[game_history_len - 1].captured)) update_material_sums();
    assert(position_is_consistent());
    return 1;
}

// unmake_move for every type of move.
[[gnu::noinline]] void unmake_any_move(const history_record& rec) {
    int mover = side_to_move, other = 1 - mover;
    int from = rec.move.from, to = rec.move.to, type = rec.move.type;

    if (type == MOVE_CASTLE) {
        castle_plan plan = plan_castle(mover, to);
        clear_square(plan.rook_to);
        clear_square(to);
        set_square(from, mover, KING);
        set_square(plan.rook_from, mover, ROOK);
        king_square[mover] = from;
    } else {
        int kind = board_piece[to];
        if (is_promotion(type)) {
            --piece_counts[mover][kind];
            ++piece_counts[mover][PAWN];
            kind = PAWN;
        }
        shift_man(to, from, mover, kind);
        if (kind == KING) king_square[mover] = from;
        if (rec.captured != NO_PIECE) {
            set_square(to, other, rec.captured);
            ++piece_counts[other][rec.captured];
        }
        if (type == MOVE_EN_PASSANT) {
            set_square(mover == WHITE ? to + 8 : to - 8, other, PAWN);
            ++piece_counts[other][PAWN];
        }
    }
    if (changes_material(type, rec.captured)) update_material_sums();
    assert(position_is_consistent());
}

// The key after a plain move of the man of kind from -> to taking captured (NO_PIECE for none),
// with the castling rights and en-passant square it leaves.
[[gnu::always_inline]] static inline uint64_t plain_move_key(int mover, int kind, int from, int to,
                                                             int captured, int rights, int ep) {
    uint64_t key = hash_key ^ zobrist_keys.piece[mover][kind][from] ^
                   zobrist_keys.piece[mover][kind][to] ^ zobrist_keys.side[0] ^
                   zobrist_keys.side[1];
    if (captured != NO_PIECE) key ^= zobrist_keys.piece[1 - mover][captured][to];
    if (rights != castle_rights)
        key ^= zobrist_keys.castle[castle_rights] ^ zobrist_keys.castle[rights];
    if (ep_square != -1) key ^= zobrist_keys.ep[ep_square];
    if (ep != -1) key ^= zobrist_keys.ep[ep];
    return key;
}

// The castling rights and the en-passant square after a plain move.
static int rights_after(int from, int to) {
    return castle_rights & castle_mask[from] & castle_mask[to];
}
static int ep_after(move_record move, int mover) {
    if (move.type != MOVE_DOUBLE_STEP) return -1;
    return mover == WHITE ? move.to + 8 : move.to - 8;
}

uint64_t key_after_move(move_record move) {
    if (!is_plain_move_type(move.type)) return hash_key;
    const int mover = side_to_move, from = move.from, to = move.to;
    return plain_move_key(mover, board_piece[from], from, to, board_piece[to],
                          rights_after(from, to), ep_after(move, mover));
}

// make_move for a plain move that the short road leaves: the position's check or pins not yet
// known, the side to move in check, a king move or a pinned man.
static int make_tested_move(move_record move) {
    if (game_history_len >= MAX_GAME_HISTORY) return 0;
    const int mover = side_to_move, from = move.from, to = move.to;
    const bool was_in_check = side_to_move_in_check();
    const int kind = board_piece[from], captured = board_piece[to];
    // In check, a move that is no king move and neither takes the checker nor stands in its
    // way leaves the king attacked. Outside check, a man that is not pinned may go anywhere,
    // and a pinned one only along the line of its pin; only king moves and moves in check are
    // tested once made.
    if (kind != KING) {
        if (was_in_check) {
            if (!can_end_check(king_square[mover], checker_square(), to)) return 0;
        } else if ((pinned_here() & square_bit(from)) &&
                   !on_ray_through(king_square[mover], from, to)) {
            return 0;
        }
    }
    play_plain_move(game_history[game_history_len], move, mover, kind, captured);
    if ((kind == KING || was_in_check) && in_check(mover)) {
        unmake_move();
        return 0;
    }
    assert(position_is_consistent());
    return 1;
}

// A castling, most often refused: the rules are tested before anything else is done.
static int make_castle(move_record move) {
    if (game_history_len >= MAX_GAME_HISTORY || !castle_allowed(move.from, move.to)) return 0;
    return make_any_move(move);
}

// Out of line, so that its roads stay inlined in it alone.
[[gnu::noinline]] int make_move_on_long_road(int score, int from, int to, int type) {
    const move_record move = {score, from, to, type};
    if (type == MOVE_CASTLE) return make_castle(move);
    if (!is_plain_move_type(type)) return make_any_move(move);
    return make_tested_move(move);
}

int made_on_long_road_and_taken_back(move_record move) {
    if (!make_move_on_long_road(move.score, move.from, move.to, move.type)) return 0;
    unmake_move();
    return 1;
}
