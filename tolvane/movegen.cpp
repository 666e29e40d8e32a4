// Pseudo-legal move generation on the board arrays, with ordering scores filled in on appending.
#include "movegen.h"

#include <type_traits>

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

// Steps in square numbers, in generation order (a step of -8 goes towards rank 8):
//   knight  -6, -10, -15, -17, +6, +10, +15, +17
//   king    -1, +1, -8, +8, -9, -7, +7, +9
//   bishop  rays -9, -7, +9, +7
//   rook    rays -1, +1, -8, +8
//   queen   the bishop's rays, then the rook's

// 100 x kind captured - kind of the mover; an empty target is an en-passant pawn.
int capture_gain(int from, int to) {
    int victim = board_piece[to] == NO_PIECE ? PAWN : board_piece[to];
    return 100 * victim - board_piece[from];
}

// Killers match on from and to only: one key per square pair, -1 for none.
int move_key(int from, int to) {
    return from | to << 6;
}

// Quiet-move keys of this ply's mate killer and killers, in the order the ordering table tests
// them: mate killer, killer1, killer1 two plies up, killer2, killer2 two plies up.
struct killer_keys {
    int key[5];
    killer_keys() {
        int ply = search_ply;
        for (int& k : key) k = -1;
        if (ply < 0 || ply > MAX_PLY) return;
        key[0] = move_key(mate_killer[ply].from, mate_killer[ply].to);
        key[1] = move_key(killer1[ply].from, killer1[ply].to);
        key[3] = move_key(killer2[ply].from, killer2[ply].to);
        if (ply < 2) return;
        key[2] = move_key(killer1[ply - 2].from, killer1[ply - 2].to);
        key[4] = move_key(killer2[ply - 2].from, killer2[ply - 2].to);
    }
};
// What an unscored list keeps in their place: nothing.
struct no_killer_keys {};

// Appends moves of the side to move, COLOUR, to a list that never passes MAX_MOVES. CAPTURES
// builds the quiescence list; SCORED fills in the ordering scores (perft needs none).
template <bool CAPTURES, bool SCORED, int COLOUR> struct generator {
    static constexpr int colour = COLOUR, enemy = 1 - COLOUR;
    move_record* const moves;
    move_record* next; // the first free record
    move_record* const end;
    typename std::conditional<SCORED, killer_keys, no_killer_keys>::type killers;

    explicit generator(move_record* list) : moves(list), next(list), end(list + MAX_MOVES) {}

    void add(int from, int to, int type, int score) {
        if (next != end) *next++ = {score, from, to, type};
    }

    // Ordering score of a quiet move: mate killer, killers of this ply and two plies up,
    // history.
    int quiet_score(int from, int to) const {
        static const int killer_scores[5] = {SCORE_MATE_KILLER, SCORE_KILLER1,
                                             SCORE_KILLER1_EARLIER, SCORE_KILLER2,
                                             SCORE_KILLER2_EARLIER};
        int key                           = move_key(from, to);
        for (int i = 0; i < 5; ++i)
            if (killers.key[i] == key) return killer_scores[i];
        return history_table[from][to];
    }

    // Full list, types 1 to 4: quiet moves by the killers and history, captures by
    // capture_is_bad and the gain.
    void add_scored(int from, int to, int type) {
        int score = 0;
        if constexpr (SCORED) {
            if (board_piece[to] == NO_PIECE)
                score = quiet_score(from, to);
            else
                score =
                    (capture_is_bad({0, from, to, type}) ? SCORE_BAD_CAPTURE : SCORE_GOOD_CAPTURE) +
                    capture_gain(from, to);
        }
        add(from, to, type, score);
    }

    // Quiescence list: a queen promotion, or a capture that is losing (-1) or not.
    void add_quiescence(int from, int to, int type) {
        int score = 0;
        if constexpr (SCORED)
            score = type == MOVE_PROMOTE_QUEEN ? SCORE_QUEEN_PROMOTION
                    : capture_is_bad({0, from, to, type})
                        ? SCORE_BAD_QUIESCENCE
                        : SCORE_GOOD_CAPTURE + capture_gain(from, to);
        add(from, to, type, score);
    }

    // A move or capture of a piece (not a pawn) onto to.
    void add_piece_move(int from, int to) {
        if (CAPTURES)
            add_quiescence(from, to, MOVE_NORMAL);
        else
            add_scored(from, to, MOVE_NORMAL);
    }

    // A pawn move onto to; onto the last rank four promotions (the quiescence list: a queen).
    void add_pawn_move(int from, int to) {
        bool last_rank = to < 8 || to > 55;
        if (CAPTURES) {
            add_quiescence(from, to, last_rank ? MOVE_PROMOTE_QUEEN : MOVE_NORMAL);
        } else if (!last_rank) {
            add_scored(from, to, MOVE_NORMAL);
        } else {
            add(from, to, MOVE_PROMOTE_QUEEN, SCORE_QUEEN_PROMOTION);
            add(from, to, MOVE_PROMOTE_ROOK, SCORE_ROOK_PROMO);
            add(from, to, MOVE_PROMOTE_BISHOP, SCORE_BISHOP_PROMO);
            add(from, to, MOVE_PROMOTE_KNIGHT, SCORE_KNIGHT_PROMO);
        }
    }

    // The square DIR away from sq, when on_board says it lies on the board: a move onto it
    // when empty (not for quiescence) or held by the enemy.
    template <int DIR> void step(int sq, bool on_board) {
        if (!on_board) return;
        const int to = sq + DIR, c = board_color[to];
        if (c == NO_COLOR) {
            if (!CAPTURES) add_scored(sq, to, MOVE_NORMAL);
        } else if (c == enemy) {
            add_piece_move(sq, to);
        }
    }

    // The ray of DIR from sq, n squares to the board edge: every empty square (not for
    // quiescence), then the first occupied one when the enemy holds it.
    template <int DIR> void ray(int sq, int n) {
        for (int to = sq + DIR; n > 0; --n, to += DIR) {
            const int c = board_color[to];
            if (c == NO_COLOR) {
                if (!CAPTURES) add_scored(sq, to, MOVE_NORMAL);
                continue;
            }
            if (c == enemy) add_piece_move(sq, to);
            return;
        }
    }

    // Knight and king steps, bishop and rook rays, in the order listed above.
    void knight_moves(int sq) {
        const int file = square_file(sq), row = square_row(sq);
        step<-6>(sq, row >= 1 && file <= 5);
        step<-10>(sq, row >= 1 && file >= 2);
        step<-15>(sq, row >= 2 && file <= 6);
        step<-17>(sq, row >= 2 && file >= 1);
        step<6>(sq, row <= 6 && file >= 2);
        step<10>(sq, row <= 6 && file <= 5);
        step<15>(sq, row <= 5 && file >= 1);
        step<17>(sq, row <= 5 && file <= 6);
    }
    void king_moves(int sq) {
        const int file = square_file(sq), row = square_row(sq);
        step<-1>(sq, file >= 1);
        step<1>(sq, file <= 6);
        step<-8>(sq, row >= 1);
        step<8>(sq, row <= 6);
        step<-9>(sq, row >= 1 && file >= 1);
        step<-7>(sq, row >= 1 && file <= 6);
        step<7>(sq, row <= 6 && file >= 1);
        step<9>(sq, row <= 6 && file <= 6);
    }
    void bishop_moves(int sq) {
        const int west = square_file(sq), east = 7 - west, north = square_row(sq),
                  south = 7 - north;
        ray<-9>(sq, north < west ? north : west);
        ray<-7>(sq, north < east ? north : east);
        ray<9>(sq, south < east ? south : east);
        ray<7>(sq, south < west ? south : west);
    }
    void rook_moves(int sq) {
        const int west = square_file(sq), north = square_row(sq);
        ray<-1>(sq, west);
        ray<1>(sq, 7 - west);
        ray<-8>(sq, north);
        ray<8>(sq, 7 - north);
    }

    // Pawn on sq: captures, push and double step; for quiescence only captures and the push
    // to the last rank.
    void pawn_moves(int sq) {
        int file = square_file(sq), row = square_row(sq);
        int ahead = colour == WHITE ? -8 : 8;
        // Captures towards file a, then file h.
        int left = sq + ahead - 1, right = sq + ahead + 1;
        bool promoting = colour == WHITE ? row == 1 : row == 6;
        if (CAPTURES && promoting && board_color[sq + ahead] == NO_COLOR)
            add_quiescence(sq, sq + ahead, MOVE_PROMOTE_QUEEN);
        if (file > 0 && board_color[left] == enemy) add_pawn_move(sq, left);
        if (file < 7 && board_color[right] == enemy) add_pawn_move(sq, right);
        if (CAPTURES || board_color[sq + ahead] != NO_COLOR) return;
        add_pawn_move(sq, sq + ahead);
        bool start = colour == WHITE ? row == 6 : row == 1;
        if (start && board_color[sq + 2 * ahead] == NO_COLOR)
            add_scored(sq, sq + 2 * ahead, MOVE_DOUBLE_STEP);
    }

    // En-passant captures of the side to move.
    void en_passant_moves() {
        if (ep_square < 0) return;
        int back    = colour == WHITE ? 8 : -8; // from ep_square towards the capturing pawns
        int file    = square_file(ep_square);
        int from[2] = {file > 0 ? ep_square + back - 1 : -1, file < 7 ? ep_square + back + 1 : -1};
        for (int sq : from) {
            if (sq < 0 || board_piece[sq] != PAWN || board_color[sq] != colour) continue;
            if (CAPTURES)
                add_quiescence(sq, ep_square, MOVE_EN_PASSANT);
            else
                add_scored(sq, ep_square, MOVE_EN_PASSANT);
        }
    }

    // The own pieces in square order, then castling and en passant.
    int generate() {
        for (uint64_t men = colour_squares[colour]; men; men &= men - 1) {
            int sq = lowest_square(men);
            // Tests in place of a jump table: their outcomes follow the men's order, which
            // changes little from one position to the next.
            const int kind = board_piece[sq];
            if (kind == PAWN) {
                pawn_moves(sq);
            } else if (kind == KNIGHT) {
                knight_moves(sq);
            } else if (kind == BISHOP) {
                bishop_moves(sq);
            } else if (kind == ROOK) {
                rook_moves(sq);
            } else if (kind == QUEEN) {
                bishop_moves(sq);
                rook_moves(sq);
            } else if (kind == KING) {
                king_moves(sq);
            }
        }
        if (!CAPTURES) {
            int row       = colour == WHITE ? 7 : 0;
            int short_bit = colour == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
            int long_bit  = colour == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
            if ((castle_rights & short_bit) && castle_pieces_in_place(colour, CASTLE_SHORT))
                add_scored(king_square[colour], make_square(6, row), MOVE_CASTLE);
            if ((castle_rights & long_bit) && castle_pieces_in_place(colour, CASTLE_LONG))
                add_scored(king_square[colour], make_square(2, row), MOVE_CASTLE);
        }
        en_passant_moves();
        return static_cast<int>(next - moves);
    }
};

// The list of the generator for the side to move.
template <bool CAPTURES, bool SCORED> int generate_for_side_to_move(move_record* list) {
    return side_to_move == WHITE ? generator<CAPTURES, SCORED, WHITE>(list).generate()
                                 : generator<CAPTURES, SCORED, BLACK>(list).generate();
}

// Perft's list for COLOUR to move: no ordering scores. Out of line, so that the generator and
// perft's loop of make and unmake each keep their own values in registers.
template <int COLOUR> [[gnu::noinline]] int generate_unscored(move_record* list) {
    return generator<false, false, COLOUR>(list).generate();
}

} // namespace

int generate_moves(move_record* list) {
    return generate_for_side_to_move<false, true>(list);
}

int generate_captures(move_record* list) {
    return generate_for_side_to_move<true, true>(list);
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

// perft for COLOUR to move: the side is known at each level, so make and unmake need not read it.
template <int COLOUR> static uint64_t perft_for(int depth) {
    if (depth <= 0) return 1;
    // Check and pins learned before the loop, so that make takes its first move on the short
    // road too.
    if (game_history_len > 0) learn_check_and_pins();
    move_record list[MAX_MOVES];
    int count      = generate_unscored<COLOUR>(list);
    uint64_t nodes = 0;
    if (depth == 1) {
        // The short road's make and unmake inline and apart from the others, the take-back
        // working from the values the make has in hand.
        for (int i = 0; i < count; ++i) {
            const move_record move = list[i];
            if (takes_short_road(move)) {
                const int kind = board_piece[move.from], captured = board_piece[move.to];
                make_move_on_short_road(move, COLOUR);
                ++nodes;
                unmake_short_road_move(COLOUR, move.from, move.to, kind, captured);
            } else {
                nodes += made_and_taken_back(move);
            }
        }
        return nodes;
    }
    for (int i = 0; i < count; ++i)
        if (make_move_for(list[i], COLOUR)) {
            nodes += perft_for<1 - COLOUR>(depth - 1);
            unmake_move_for(COLOUR);
        }
    return nodes;
}

uint64_t perft(int depth) {
    return side_to_move == WHITE ? perft_for<WHITE>(depth) : perft_for<BLACK>(depth);
}
