// Static exchange: quick losing-capture test and full swap-list evaluation.
#include "see.h"

#include "attacks.h"

// Values indexed by piece kind. The king's value is far above the rest, so the lowest-value pick
// in see always takes the king last.
const int see_piece_values[7] = {100, 300, 300, 500, 900, 10000, 0};

// Filled by collect_attackers. see removes each entry as it is used, so the lists hold only the
// attackers not yet spent.
attacker_list attacker_lists[2];

namespace {

// Steps on the 10 x 12 mailbox: ±9 and ±11 are diagonals, ±10 moves a rank and ±1 moves a file.
const int diagonal_steps[4]   = {-11, -9, 9, 11};
const int orthogonal_steps[4] = {-10, -1, 1, 10};

// Kind taken by from -> to; an en-passant capture lands on an empty square and takes a pawn.
int victim_kind(int to) {
    // An en-passant capture lands on an empty square, so an empty target counts as a pawn taken.
    return board_piece[to] == NO_PIECE ? PAWN : board_piece[to];
}

// First occupied square from cell along step (the cell itself excluded), or -1.
int first_piece(int cell, int step) {
    // Border cells map to a negative mailbox120 entry, so the walk always stops at the board edge.
    for (cell += step;; cell += step) {
        int sq = mailbox120[cell];
        if (sq < 0) return -1;
        if (board_piece[sq] != NO_PIECE) return sq;
    }
}

void add_attacker(int xray, int step, int sq) {
    attacker_list& list = attacker_lists[board_color[sq]];
    // Each colour keeps at most MAX_ATTACKERS entries; any attacker past that is not recorded.
    if (list.count < MAX_ATTACKERS) list.entry[list.count++] = {xray, step, sq};
}

// Whether a piece of colour stands on square with one of the two kinds.
bool holds(int sq, int colour, int kind_a, int kind_b) {
    // sq may be -1, from first_piece or from a border cell, so it is tested first.
    return sq >= 0 && board_color[sq] == colour &&
           (board_piece[sq] == kind_a || board_piece[sq] == kind_b);
}

// Whether a knight of colour stands a knight's step from square.
bool knight_near(int square, int colour) {
    for (int i = 0; i < 8; ++i) {
        int sq = mailbox120[mailbox64[square] + piece_offsets[KNIGHT][i]];
        if (holds(sq, colour, KNIGHT, KNIGHT)) return true;
    }
    return false;
}

// Whether the first piece along one of the four steps is of colour and kind.
bool first_along(int square, const int* steps, int colour, int kind) {
    for (int i = 0; i < 4; ++i)
        if (holds(first_piece(mailbox64[square], steps[i]), colour, kind, kind)) return true;
    return false;
}

} // namespace

int capture_is_bad(move_record move) {
    int victim = victim_kind(move.to), attacker = board_piece[move.from];
    // Taking an equal or bigger piece is never bad. For example, knight (300) takes bishop (300)
    // returns 0 before any square is examined.
    if (see_piece_values[victim] >= see_piece_values[attacker]) return 0;
    int vcolour = 1 - board_color[move.from];
    int cell    = mailbox64[move.to];
    // These are the two cells from which a pawn of the victim's colour guards the target, chosen
    // by that colour's pawn direction.
    int da = vcolour == BLACK ? -11 : 9, db = vcolour == BLACK ? -9 : 11;
    if (holds(mailbox120[cell + da], vcolour, PAWN, PAWN) ||
        holds(mailbox120[cell + db], vcolour, PAWN, PAWN))
        return 1;
    int defender = 1 - side_to_move;
    // Rook-takes-pawn and the queen's cheaper captures (victims up to ROOK in kind order) are also
    // bad when a knight or the first diagonal piece, a bishop, defends.
    if ((attacker == ROOK && victim == PAWN) || (attacker == QUEEN && victim <= ROOK)) {
        if (knight_near(move.to, defender)) return 1;
        if (first_along(move.to, diagonal_steps, defender, BISHOP)) return 1;
    }
    if (attacker == QUEEN && victim <= BISHOP &&
        first_along(move.to, orthogonal_steps, defender, ROOK))
        return 1;
    return 0;
}

void collect_attackers(int square) {
    attacker_lists[0].count = attacker_lists[1].count = 0;
    int cell                                          = mailbox64[square];
    for (int step : diagonal_steps) {
        int sq = mailbox120[cell + step];
        if (sq < 0) continue;
        if (board_piece[sq] == NO_PIECE) {
            sq = first_piece(cell + step, step);
            if (sq >= 0 && (board_piece[sq] == BISHOP || board_piece[sq] == QUEEN))
                add_attacker(1, step, sq);
            continue;
        }
        int kind = board_piece[sq], colour = board_color[sq];
        // A pawn counts only on the two diagonal steps that match its colour. A king counts only
        // when adjacent and gets xray 0, so nothing behind it is queued.
        bool pawn_takes = kind == PAWN && (colour == WHITE ? step > 0 : step < 0);
        if (pawn_takes || kind == BISHOP || kind == QUEEN)
            add_attacker(1, step, sq);
        else if (kind == KING)
            add_attacker(0, step, sq);
    }
    for (int i = 0; i < 8; ++i) {
        int sq = mailbox120[cell + piece_offsets[KNIGHT][i]];
        if (sq >= 0 && board_piece[sq] == KNIGHT) add_attacker(0, piece_offsets[KNIGHT][i], sq);
    }
    for (int step : orthogonal_steps) {
        int sq = mailbox120[cell + step];
        if (sq < 0) continue;
        if (board_piece[sq] == NO_PIECE) {
            sq = first_piece(cell + step, step);
            if (sq >= 0 && (board_piece[sq] == ROOK || board_piece[sq] == QUEEN))
                add_attacker(2, step, sq);
            continue;
        }
        int kind = board_piece[sq];
        if (kind == ROOK || kind == QUEEN)
            add_attacker(2, step, sq);
        else if (kind == KING)
            add_attacker(0, step, sq);
    }
}

int see(int side, int to, int from, int quick) {
    int victim     = see_piece_values[victim_kind(to)];
    int mover_kind = board_piece[from], mover_colour = board_color[from];
    // With quick set, a capture of an equal or bigger piece returns 0 without running the
    // exchange.
    if (quick && victim >= see_piece_values[mover_kind]) return 0;
    // Lifting the mover lets collect_attackers see sliders standing behind it. It is put back
    // before the return.
    remove_man(from);
    collect_attackers(to);

    int gain[32];
    int d   = 0;
    gain[0] = victim;
    if (attacker_lists[1 - side].count > 0) {
        // This is the value of the piece now on the square, which the next capturer wins.
        int on_square = see_piece_values[mover_kind];
        int mover     = 1 - side;
        d             = 1;
        while (attacker_lists[mover].count > 0 && d < 32) {
            attacker_list& list = attacker_lists[mover];
            int best            = 0;
            for (int i = 1; i < list.count; ++i)
                if (see_piece_values[board_piece[list.entry[i].square]] <
                    see_piece_values[board_piece[list.entry[best].square]])
                    best = i;
            attacker_entry used = list.entry[best];
            // When a slider or pawn leaves, the first piece behind it on the same line joins, but
            // only if it is a bishop or queen (diagonal) or a rook or queen (orthogonal).
            if (used.xray) {
                int behind = first_piece(mailbox64[used.square], used.step);
                int kind_b = used.xray == 1 ? BISHOP : ROOK;
                if (behind >= 0 && (board_piece[behind] == kind_b || board_piece[behind] == QUEEN))
                    add_attacker(used.xray, used.step, behind);
            }
            list.entry[best] = list.entry[--list.count];
            // Example: a pawn takes a knight that a pawn defends. gain[0] = 300 and gain[1] = 100
            // - 300 = -200. Backing up gives gain[0] = min(300, 200) = 200.
            gain[d]          = on_square - gain[d - 1];
            on_square        = see_piece_values[board_piece[used.square]];
            // Once the capturer was ahead and the reply puts it behind, the sign is settled.
            if (quick && gain[d - 1] > 0 && gain[d] < 0) break;
            mover = 1 - mover;
            ++d;
        }
        // gain[0 .. d-1] are the stopping points (a quick stop drops gain[d]).
        for (int k = d - 1; k >= 1; --k)
            if (-gain[k] < gain[k - 1]) gain[k - 1] = -gain[k];
    }
    place_man(from, mover_colour, mover_kind);
    return gain[0];
}
