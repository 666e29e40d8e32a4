// Piece, mobility, shelter and king-safety terms of the evaluation.
#include "eval_pieces.h"

#include "attacks.h"
#include "eval.h"
#include "eval_pawns.h"
#include "eval_tables.h"

namespace {

// Squares of White's view used by the rules below.
constexpr int B8 = 1, G8 = 6, A7 = 8, H7 = 15, A2 = 48, D2 = 51, E2 = 52, H2 = 55;
constexpr int A1 = 56, B1 = 57, C1 = 58, D1 = 59, F1 = 61, G1 = 62, H1 = 63;

// 1 when the square at view_sq of viewer's view holds a piece of owner of that kind.
int piece_in_view(int viewer, int owner, int kind, int view_sq) {
    int sq = view_square(viewer, view_sq);
    return board_piece[sq] == kind && board_color[sq] == owner;
}

// Adds units to the attack tally of the king of colour when its attacks are counted.
void add_attack_units(int colour, int units) {
    if (king_attack_counted[colour]) king_attack_units[colour] += units;
}

// Squares of the slider on square along its lines: empty ones and a first enemy piece. The
// enemy king gains near_units when a counted square is within 2 of it, hit_units instead when
// a line ends on it.
template <int kind, int lines> int slider_mobility(int square, int near_units, int hit_units) {
    int colour = board_color[square], enemy = 1 - colour, enemy_king = king_square[enemy];
    int count = 0;
    bool near = false, hit = false;
    for (int i = 0; i < lines; ++i) {
        int step = piece_offsets[kind][i];
        for (int cell = mailbox64[square] + step, t; (t = mailbox120[cell]) >= 0; cell += step) {
            if (board_color[t] == colour) break;
            ++count;
            near = near || square_distance[t][enemy_king] <= 2;
            if (board_color[t] == enemy) {
                hit = hit || t == enemy_king;
                break;
            }
        }
    }
    if (hit)
        add_attack_units(enemy, hit_units);
    else if (near)
        add_attack_units(enemy, near_units);
    return count;
}

// Squares that pawns of colour on the squares of pawns attack.
uint64_t pawn_attacks(int colour, uint64_t pawns) {
    const uint64_t file_a = 0x0101010101010101ull, file_h = file_a << 7;
    // A White pawn on square s takes on s - 9 and s - 7, a Black one on s + 7 and s + 9.
    if (colour == WHITE) return ((pawns & ~file_a) >> 9) | ((pawns & ~file_h) >> 7);
    return ((pawns & ~file_a) << 7) | ((pawns & ~file_h) << 9);
}

// Knight mobility of the knight on square: its targets not holding an own man and not attacked
// by an enemy pawn (guarded, the squares enemy pawns attack). The enemy king gains 2 units
// when any target lies within 3 of it.
int knight_squares(int square, uint64_t guarded) {
    int colour = board_color[square], enemy = 1 - colour, enemy_king = king_square[enemy];
    int count  = 0;
    bool close = false;
    for (int i = 0; i < 8; ++i) {
        int t = mailbox120[mailbox64[square] + piece_offsets[KNIGHT][i]];
        if (t < 0 || board_color[t] == colour) continue;
        count += !((guarded >> t) & 1);
        close = close || square_distance[t][enemy_king] <= 3;
    }
    if (close) add_attack_units(enemy, 2);
    return count;
}

// Pawn shelter of the colour's king on square, scaled by the enemy's piece material.
int king_shelter(int colour, int square) {
    int f = square_file(square), sum = 0;
    if (f <= 2 || f >= 5) {
        int corner = f <= 2 ? 0 : 7, step = f <= 2 ? 1 : -1;
        for (int i = 0; i < 3; ++i) {
            int file = corner + i * step;
            int own = own_rear_row(colour, file), enemy = enemy_rear_row(colour, file);
            int own_class   = own == 6 ? 0 : own == 5 ? 1 : own == 0 ? 2 : 3;
            int enemy_class = enemy == 7 ? 0 : enemy == 5 ? 1 : enemy == 4 ? 2 : 3;
            sum += i < 2 ? shelter_outer_file[own_class][enemy_class]
                         : shelter_inner_file[own_class][enemy_class];
        }
    } else {
        for (int file = f - 1; file <= f + 1; ++file)
            if (own_rear_row(colour, file) == 0 && enemy_rear_row(colour, file) == 7) sum -= 10;
    }
    return sum * piece_material[1 - colour] / 3275;
}

// Rook on a file without own pawns: 15 when the file is open, 10 when half open.
int rook_file_bonus(int colour, int file) {
    if (own_rear_row(colour, file) != 0) return 0;
    return enemy_rear_row(colour, file) == 7 ? 15 : 10;
}

// Walks the men of colour (piece_list's squares of that colour, in the same order) and adds
// every man's terms to eg[colour] and, when middlegame is set, to mg[colour] (with the
// king-attack tally and the shelter).
template <int colour, bool middlegame> void walk_men(int mg[2], int eg[2]) {
    const uint64_t guarded = pawn_attacks(1 - colour, pawn_set[1 - colour]);
    for (uint64_t men = colour_squares[colour]; men; men &= men - 1) {
        int sq = lowest_square(men), kind = board_piece[sq];
        int v        = view_square(colour, sq);
        int distance = square_distance[sq][king_square[1 - colour]];
        int pawns    = piece_counts[colour][PAWN];
        int m = 0, e = 0;
        switch (kind) {
        case PAWN: {
            int out[2];
            if (colour == WHITE)
                eval_pawn_white_full(sq, out);
            else
                eval_pawn_black_full(sq, out);
            m = out[0] - (v == D2 || v == E2 ? 10 : 0);
            e = out[1];
            break;
        }
        case KNIGHT: {
            int mobility = table_at(knight_mobility_bonus, knight_squares(sq, guarded));
            int bonus    = table_at(knight_pawn_bonus, pawns);
            e            = knight_pst_eg[v] + mobility + bonus;
            if (middlegame)
                m = knight_pst_mg[v] + mobility - (v == B1 || v == G1 ? 5 : 0) +
                    knight_outpost_bonus(sq) + table_at(knight_tropism, distance) + bonus;
            break;
        }
        case BISHOP: {
            int mobility = table_at(bishop_mobility_bonus, bishop_mobility(sq));
            e            = bishop_pst_eg[v] + mobility;
            m            = bishop_pst_mg[v] + mobility - (v == C1 || v == F1 ? 5 : 0);
            bishop_square_color[colour] = square_color[sq];
            break;
        }
        case ROOK: {
            int count = rook_mobility(sq);
            int both  = rook_file_bonus(colour, square_file(v)) + table_at(rook_pawn_bonus, pawns);
            bool seventh = square_row(v) == 1;
            e            = table_at(rook_mobility_eg, count) + (seventh ? 40 : 0) + both;
            if (middlegame) {
                int king     = view_square(colour, king_square[colour]);
                bool shut_in = ((king == B1 || king == C1) && (v == A1 || v == A2 || v == B1)) ||
                               ((king == F1 || king == G1) && (v == G1 || v == H1 || v == H2));
                m = rook_pst_mg[v] + table_at(rook_mobility_mg, count) +
                    table_at(rook_tropism, distance) - (shut_in ? 70 : 0) + (seventh ? 20 : 0) +
                    both;
            }
            break;
        }
        case QUEEN: {
            int count    = queen_mobility(sq);
            bool seventh = square_row(v) == 1;
            e = queen_pst_eg[v] + table_at(queen_mobility_eg, count) + (seventh ? 20 : 0);
            if (middlegame) {
                m = queen_pst_mg[v] + table_at(queen_mobility_mg, count) +
                    table_at(queen_tropism, distance) + (seventh ? 10 : 0);
                bool undeveloped = piece_in_view(colour, colour, KNIGHT, B1) ||
                                   piece_in_view(colour, colour, KNIGHT, G1) ||
                                   piece_in_view(colour, colour, BISHOP, C1) ||
                                   piece_in_view(colour, colour, BISHOP, F1);
                if (v != D1 && undeveloped) m -= 10;
            }
            break;
        }
        case KING: {
            e = king_pst_eg[v];
            if (middlegame) {
                int f = square_file(v);
                m     = king_pst_mg[v];
                if (f <= 2 && !piece_in_view(colour, colour, ROOK, A1)) m += 40;
                if (f >= 5 && !piece_in_view(colour, colour, ROOK, H1)) m += 40;
                m += king_shelter(colour, sq);
            }
            break;
        }
        default:
            break;
        }
        mg[colour] += m;
        eg[colour] += e;
    }
}

// Both colours' men; the sums do not depend on the order of the men.
void walk_pieces(bool middlegame, int mg[2], int eg[2]) {
    if (middlegame) {
        walk_men<WHITE, true>(mg, eg);
        walk_men<BLACK, true>(mg, eg);
    } else {
        walk_men<WHITE, false>(mg, eg);
        walk_men<BLACK, false>(mg, eg);
    }
}

} // namespace

int knight_mobility(int square) {
    const int enemy = 1 - board_color[square];
    uint64_t pawns  = 0;
    for (uint64_t men = colour_squares[enemy]; men; men &= men - 1)
        if (board_piece[lowest_square(men)] == PAWN) pawns |= square_bit(lowest_square(men));
    return knight_squares(square, pawn_attacks(enemy, pawns));
}
int bishop_mobility(int square) {
    return slider_mobility<BISHOP, 4>(square, 2, 2);
}

int rook_mobility(int square) {
    return slider_mobility<ROOK, 4>(square, 3, 5);
}

int queen_mobility(int square) {
    return slider_mobility<QUEEN, 8>(square, 5, 11);
}

int knight_outpost_bonus(int square) {
    int colour = board_color[square];
    int v      = view_square(colour, square);
    int value  = knight_outpost[v];
    if (value == 0) return 0;
    int f = square_file(v), r = square_row(v);
    if (enemy_rear_row(colour, f - 1) < r || enemy_rear_row(colour, f + 1) < r) return 0;
    int defenders =
        pawn_in_view(colour, colour, f - 1, r + 1) + pawn_in_view(colour, colour, f + 1, r + 1);
    return value * defenders;
}

int white_king_shelter(int square) {
    return king_shelter(WHITE, square);
}

int black_king_shelter(int square) {
    return king_shelter(BLACK, square);
}

void eval_pieces() {
    int mg[2] = {0, 0}, eg[2] = {0, 0};
    walk_pieces(true, mg, eg);
    eval_white_mg += mg[WHITE];
    eval_white_eg += eg[WHITE];
    eval_black_mg += mg[BLACK];
    eval_black_eg += eg[BLACK];
}

void eval_pieces_light() {
    int mg[2] = {0, 0}, eg[2] = {0, 0};
    walk_pieces(false, mg, eg);
    eval_white += eg[WHITE];
    eval_black += eg[BLACK];
}

void eval_king_safety() {
    for (int colour = BLACK; colour <= WHITE; ++colour) {
        int attacker = 1 - colour, king = king_square[colour];
        int& score = attacker == WHITE ? eval_white : eval_black;
        king_attack_units[colour] += king_zone_units[view_square(colour, king)];
        if (!king_attack_counted[colour]) continue;
        int units = king_attack_units[colour];
        if (units < 7) {
            score += king_attack_curve[2 * units];
            king_attack_units[colour] = 2 * units;
            continue;
        }
        int ahead = colour == WHITE ? -10 : 10; // one row towards the enemy
        for (int i = 0; i < 8; ++i) {
            int step = piece_offsets[KING][i];
            int t    = mailbox120[mailbox64[king] + step];
            if (t < 0) continue;
            bool front    = step == ahead - 1 || step == ahead || step == ahead + 1;
            bool attacked = square_attacked(t, colour);
            bool own      = board_color[t] == colour;
            bool defended = attacked && square_attacked_no_king(t, attacker);
            if (front) {
                if (attacked)
                    units += (own ? 3 : 5) + (defended ? 0 : 1);
                else
                    units += own ? 0 : 1;
            } else if (attacked) {
                units += 2 + (defended ? 0 : 1);
            }
        }
        if (units > 99) units = 99;
        king_attack_units[colour] = units;
        score += king_attack_curve[units];
    }
}

void eval_trapped_bishops() {
    for (int colour = BLACK; colour <= WHITE; ++colour) {
        int enemy      = 1 - colour;
        int& score     = colour == WHITE ? eval_white : eval_black;
        auto bishop_on = [colour](int a, int b) {
            return piece_in_view(colour, colour, BISHOP, a) ||
                   piece_in_view(colour, colour, BISHOP, b);
        };
        if (bishop_on(A7, B8) && pawn_in_view(colour, enemy, 1, 2) &&
            pawn_in_view(colour, enemy, 2, 1))
            score -= 160;
        if (bishop_on(H7, G8) && pawn_in_view(colour, enemy, 6, 2) &&
            pawn_in_view(colour, enemy, 5, 1))
            score -= 160;
    }
}
