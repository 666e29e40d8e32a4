// Evaluation driver: cache, lazy exit, the middlegame and endgame paths, material balance,
// scaling of drawish endings and the common tail.
#include "eval.h"

#include <cstdio>
#include <cstring>

#include "engine_state.h"
#include "eval_pawns.h"
#include "eval_pieces.h"
#include "eval_tables.h"
#include "hash_table.h"

int eval_white, eval_black;
int eval_white_mg, eval_white_eg, eval_black_mg, eval_black_eg;
int king_attack_units[2];
int king_attack_counted[2];
int bishop_square_color[2];

int lazy_eval_on          = 0;
int64_t lazy_margin_sum   = 0;
int64_t lazy_margin_count = 1;
int lazy_margin           = 16; // sum / count + 16 of the statistics above

void reset_lazy_margin() {
    lazy_margin_sum   = 0;
    lazy_margin_count = 1;
}

namespace {

constexpr int MIDDLEGAME_MATERIAL = 3049; // more total material than this: middlegame path

int& score_of(int colour) {
    return colour == WHITE ? eval_white : eval_black;
}

int minors(int colour) {
    return piece_counts[colour][KNIGHT] + piece_counts[colour][BISHOP];
}

// A pawn of colour on d2 or e2 (its view) with its square in front occupied.
int blocked_centre_pawns(int colour) {
    int blocked = 0;
    for (int v = 51; v <= 52; ++v) {
        int sq = view_square(colour, v), front = view_square(colour, v - 8);
        if (board_piece[sq] == PAWN && board_color[sq] == colour && board_color[front] != NO_COLOR)
            ++blocked;
    }
    return blocked;
}

// Middlegame balance ladder: sets eval_white / eval_black from the piece-material difference
// D and the minor-piece difference N; the side with the only queen takes its queen value.
void balance_ladder() {
    // Rows: {White, Black, White with the only queen, Black with the only queen}.
    static const int ladder[9][4] = {
        {150, 0, 175, 25}, // D >= 500
        {75, 0, 100, 25},  // 325 <= D < 500
        {50, 0, 75, 25},   // |D| < 325, N >= 2
        {0, 50, 25, 75},   // |D| < 325, N <= -2
        {25, 0, 50, 25},   // 175 <= D < 325, |N| <= 1
        {0, 25, 25, 50},   // -325 < D <= -175, |N| <= 1
        {0, 0, 25, 25},    // |D| < 175, |N| <= 1
        {0, 75, 25, 100},  // -500 < D <= -325
        {0, 150, 25, 175}, // D <= -500
    };
    int d = piece_material[WHITE] - piece_material[BLACK];
    int n = minors(WHITE) - minors(BLACK);
    int row;
    if (d >= 500)
        row = 0;
    else if (d >= 325)
        row = 1;
    else if (d > -325 && n >= 2)
        row = 2;
    else if (d > -325 && n <= -2)
        row = 3;
    else if (d >= 175)
        row = 4;
    else if (d > -325 && d <= -175)
        row = 5;
    else if (d > -175)
        row = 6;
    else if (d > -500)
        row = 7;
    else
        row = 8;
    bool white_queen = piece_counts[WHITE][QUEEN] > 0, black_queen = piece_counts[BLACK][QUEEN] > 0;
    eval_white =
        ladder[row][white_queen && !black_queen ? 2 : 0] - 20 * blocked_centre_pawns(WHITE);
    eval_black =
        ladder[row][black_queen && !white_queen ? 3 : 1] - 20 * blocked_centre_pawns(BLACK);
}

// Lone-bishop penalty of colour: its pawns on its bishop's colour (one bishop, two pawns+).
int lone_bishop_penalty(int colour) {
    if (piece_counts[colour][BISHOP] != 1 || piece_counts[colour][PAWN] <= 1) return 0;
    const uint64_t colour_one = 0x55AA55AA55AA55AAull; // the squares of square_color 1
    uint64_t same             = bishop_square_color[colour] ? colour_one : ~colour_one;
    int count                 = count_squares(pawn_set[colour] & same);
    return count >= 2 ? table_at(eval_penalties, count) : 0;
}

// Bishop-pair bonus (when allowed) and the knight- and rook-pair penalties of colour.
int pair_terms(int colour, bool bishop_pair_allowed) {
    int enemy = 1 - colour, score = 0;
    if (bishop_pair_allowed && piece_counts[colour][BISHOP] >= 2) {
        int pawns = piece_counts[WHITE][PAWN] + piece_counts[BLACK][PAWN];
        score += table_at(bishop_pair_bonus, pawns);
        if (piece_counts[enemy][BISHOP] == 0) score += piece_counts[enemy][KNIGHT] == 0 ? 30 : 20;
    }
    if (piece_counts[colour][KNIGHT] >= 2) score -= eval_penalties[KNIGHT_PAIR_PENALTY];
    if (piece_counts[colour][ROOK] >= 2) score -= eval_penalties[ROOK_PAIR_PENALTY];
    return score;
}

// Game phase 0 (all pieces) .. 256 (no pieces).
int game_phase() {
    int p = 24;
    for (int c = BLACK; c <= WHITE; ++c)
        p -= 4 * piece_counts[c][QUEEN] + 2 * piece_counts[c][ROOK] + piece_counts[c][BISHOP] +
             piece_counts[c][KNIGHT];
    if (p < 0) p = 0;
    return (p * 256 + 12) / 24;
}

void middlegame_path() {
    scan_pawn_files();
    int phase     = game_phase();
    eval_white_mg = eval_white_eg = eval_white;
    eval_black_mg = eval_black_eg = eval_black;
    eval_pieces();
    balance_ladder();
    eval_king_safety();
    eval_white_mg += eval_white;
    eval_black_mg += eval_black;
    eval_white_eg += lone_bishop_penalty(WHITE);
    eval_black_eg += lone_bishop_penalty(BLACK);
    eval_white = eval_black = 0;
    eval_imbalance();
    eval_white_eg += eval_white;
    eval_black_eg += eval_black;
    eval_white = (eval_white_mg * (256 - phase) + eval_white_eg * phase) / 256;
    eval_black = (eval_black_mg * (256 - phase) + eval_black_eg * phase) / 256;
    eval_white += pair_terms(WHITE, true);
    eval_black += pair_terms(BLACK, true);
    eval_trapped_bishops();
}

// Endgame path; returns 1 with the final score in result when it ends early.
int endgame_path(int& result) {
    if (!egtb_enabled && !egbb_loaded) {
        for (int c = BLACK; c <= WHITE; ++c)
            if (score_of(c) > score_of(1 - c) && pawn_material[c] == 0 && piece_material[c] < 500) {
                king_attack_units[WHITE] = king_attack_units[BLACK] = 0;
                result                                              = 0;
                return 1;
            }
    }
    scan_pawn_files();
    eval_pieces_light();
    if (int divisor = bishop_ending_divisor()) {
        int pawns = piece_counts[WHITE][PAWN] + piece_counts[BLACK][PAWN];
        int s     = score_of(side_to_move) - score_of(1 - side_to_move);
        result    = pawns * s / divisor;
        return 1;
    }
    bool bishop_pair_allowed = !(piece_material[WHITE] == 650 && piece_material[BLACK] == 650);
    for (int c = BLACK; c <= WHITE; ++c) {
        int& score = score_of(c);
        score += lone_bishop_penalty(c) + pair_terms(c, bishop_pair_allowed);
        if (piece_counts[c][PAWN] == 0)
            score -= 32;
        else if (piece_counts[c][PAWN] == 1)
            score -= 16;
    }
    eval_trapped_bishops();
    eval_imbalance();
    if (drawish_material()) {
        eval_white /= 4;
        eval_black /= 4;
    }
    if (rook_ending_halved()) {
        eval_white /= 2;
        eval_black /= 2;
    }
    return 0;
}

// Bonus for trading pieces when ahead and for keeping pawns when behind.
void trade_bonus() {
    for (int c = BLACK; c <= WHITE; ++c) {
        int enemy = 1 - c;
        if (score_of(c) - score_of(enemy) <= 100) continue;
        if (piece_material[enemy] < root_material.piece[enemy])
            score_of(c) += (root_material.piece[enemy] - piece_material[enemy]) / 20;
        if (pawn_material[c] < root_material.pawn[c]) score_of(enemy) += 10;
    }
}

// Material signature of colour: its men counted in base 9 by kind, queens the highest digit.
int material_code(int colour) {
    int code = 0;
    for (int k = QUEEN; k >= PAWN; --k) code = code * 9 + piece_counts[colour][k];
    return code;
}

// The same signature of men written as letters ("NP": a knight and a pawn).
int material_code(const char* letters) {
    int counts[5] = {0, 0, 0, 0, 0};
    for (const char* c = letters; *c; ++c) ++counts[std::strchr("PNBRQ", *c) - "PNBRQ"];
    int code = 0;
    for (int k = QUEEN; k >= PAWN; --k) code = code * 9 + counts[k];
    return code;
}

// lazy_margin_sum / lazy_margin_count, kept as quotient and remainder between calls so that
// adding one evaluation needs no 64-bit division (a library call on 32-bit ARM).
int64_t margin_quotient = 0, margin_remainder = 0;
int64_t margin_seen_sum = 0, margin_seen_count = 1; // the statistics they belong to

// Adds d >= 0 to the statistics and returns the new sum / count.
int64_t mean_after_adding(int64_t d) {
    if (lazy_margin_sum != margin_seen_sum || lazy_margin_count != margin_seen_count) {
        margin_quotient  = lazy_margin_sum / lazy_margin_count; // reset or set from outside
        margin_remainder = lazy_margin_sum % lazy_margin_count;
    }
    lazy_margin_sum += d;
    lazy_margin_count += 1;
    const int64_t count = lazy_margin_count;
    // sum = quotient * (count - 1) + remainder, so sum + d = quotient * count + r.
    int64_t r = margin_remainder + d - margin_quotient;
    if (margin_remainder < 0 || lazy_margin_sum < 0 || r < -count || r >= 2 * count) {
        margin_quotient = lazy_margin_sum / count;
        r               = lazy_margin_sum % count;
    } else if (r < 0) {
        margin_quotient -= 1;
        r += count;
    } else if (r >= count) {
        margin_quotient += 1;
        r -= count;
    }
    margin_remainder  = r;
    margin_seen_sum   = lazy_margin_sum;
    margin_seen_count = count;
    return margin_quotient;
}

} // namespace

void eval_imbalance() {
    int d = piece_material[WHITE] - piece_material[BLACK];
    int n = minors(WHITE) - minors(BLACK);
    if (d >= 325)
        eval_white += 25;
    else if (d <= -325)
        eval_black += 25;
    else if (n >= 3)
        eval_white += 25;
    else if (n <= -3)
        eval_black += 25;
    bool white_queen = piece_counts[WHITE][QUEEN] > 0, black_queen = piece_counts[BLACK][QUEEN] > 0;
    if (white_queen && !black_queen) eval_white += 25;
    if (black_queen && !white_queen) eval_black += 25;
}

int drawish_material() {
    // White's men, "-", Black's men.
    static const char* const drawish[] = {
        "N-P",  "B-P",  "P-N",   "P-B",   "B-N",   "N-B",   "-NN",    "NN-",    "PP-N",   "PP-B",
        "BB-R", "BN-R", "NN-R",  "NN-B",  "NN-N",  "N-PP",  "B-PP",   "R-BB",   "R-BN",   "R-NN",
        "B-NN", "N-NN", "NP-NN", "BP-NN", "NN-NP", "NN-BP", "NPP-NN", "BPP-NN", "NN-NPP", "NN-BPP"};
    constexpr int entries = sizeof drawish / sizeof drawish[0];
    // The table as pairs of signatures, worked out once.
    static const struct signatures {
        int white[entries], black[entries];
        signatures() {
            for (int i = 0; i < entries; ++i) {
                char text[8];
                std::snprintf(text, sizeof text, "%s", drawish[i]);
                char* dash = std::strchr(text, '-');
                *dash      = 0;
                white[i]   = material_code(text);
                black[i]   = material_code(dash + 1);
            }
        }
    } table;
    for (int c = BLACK; c <= WHITE; ++c) {
        int men = 0;
        for (int k = PAWN; k <= QUEEN; ++k) men += piece_counts[c][k];
        if (men > 3) return 0; // no entry has more, and the signatures need counts below 9
    }
    int white = material_code(WHITE), black = material_code(BLACK);
    for (int i = 0; i < entries; ++i)
        if (table.white[i] == white && table.black[i] == black) return 1;
    return 0;
}

int bishop_ending_divisor() {
    for (int c = BLACK; c <= WHITE; ++c)
        if (piece_counts[c][BISHOP] != 1 || piece_counts[c][KNIGHT] || piece_counts[c][ROOK] ||
            piece_counts[c][QUEEN])
            return 0;
    int colour_of[2] = {0, 0};
    for (int sq = 0; sq < 64; ++sq)
        if (board_piece[sq] == BISHOP) colour_of[board_color[sq]] = square_color[sq];
    if (colour_of[WHITE] != colour_of[BLACK]) return 16;
    int diff = piece_counts[WHITE][PAWN] - piece_counts[BLACK][PAWN];
    return diff >= -1 && diff <= 1 ? 8 : 0;
}

int rook_ending_halved() {
    if (piece_counts[WHITE][QUEEN] || piece_counts[BLACK][QUEEN]) return 0;
    if (piece_counts[WHITE][ROOK] != 1 || piece_counts[BLACK][ROOK] != 1) return 0;
    int wp = piece_counts[WHITE][PAWN], bp = piece_counts[BLACK][PAWN];
    int wm = minors(WHITE), bm = minors(BLACK);
    return (wp == 1 && bp == 0 && wm <= 1 && bm == 1) ||
           (wp == 1 && bp == 1 && wm <= 1 && bm <= 1) || (wp == 0 && bp == 1 && wm == 1 && bm <= 1);
}

int evaluate(int alpha, int beta) {
    int cached = evalcache_probe();
    if (cached != EVALCACHE_MISS) return cached;

    eval_white     = piece_material[WHITE] + pawn_material[WHITE];
    eval_black     = piece_material[BLACK] + pawn_material[BLACK];
    total_material = eval_white + eval_black;
    int material   = score_of(side_to_move) - score_of(1 - side_to_move);
    if (lazy_eval_on) {
        if (material - lazy_margin >= beta) return beta;
        if (material + lazy_margin <= alpha) return alpha;
    }

    for (int c = BLACK; c <= WHITE; ++c) {
        int enemy            = 1 - c;
        king_attack_units[c] = 0;
        king_attack_counted[c] =
            piece_counts[enemy][QUEEN] > 0 && piece_counts[enemy][ROOK] + minors(enemy) > 0;
    }

    if (total_material > MIDDLEGAME_MATERIAL) {
        middlegame_path();
    } else {
        int early;
        if (endgame_path(early)) return early;
    }

    trade_bonus();
    int score = score_of(side_to_move) + 10 - score_of(1 - side_to_move);
    if (fifty_counter >= 71 && fifty_counter <= 99) score = score * (101 - fifty_counter) / 30;
    evalcache_store(score);
    int64_t diff = score - material;
    lazy_margin  = static_cast<int>(mean_after_adding(diff < 0 ? -diff : diff)) + 16;
    return score;
}
