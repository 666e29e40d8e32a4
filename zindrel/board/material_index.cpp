// MaterialIndex: material balance and text form.
#include "material_index.h"

namespace {
// Pawn-count correction by a side's pawns (0..8; larger counts read the last entry).
constexpr int pawn_count_base[9]  = {-20, -15, -10, -5, 0, 0, 5, 10, 15};
constexpr int pawn_count_extra[9] = {0, 0, 0, 0, 0, -5, -10, -20, -30};
// Counts above 8 read the last entry; the two tables are summed, so 6 pawns give 5 + -10 = -5 and
// 0 pawns give -20.
int pawn_count(int n) {
    if (n > 8) n = 8;
    return pawn_count_base[n] + pawn_count_extra[n];
}
// The argument is the side's total of minor and major pieces, so a minor is worth 250 only when it
// is that side's only piece.
int minor_value(int pieces) {
    return pieces <= 1 ? 250 : 325;
}
} // namespace

int MaterialIndex::value() const {
    int wp = get_whitepawn(), wn = get_whiteknight(), wb = get_whitebishop(), wr = get_whiterook(),
        wq = get_whitequeen();
    int bp = get_blackpawn(), bn = get_blackknight(), bb = get_blackbishop(), br = get_blackrook(),
        bq   = get_blackqueen();
    int wmin = wn + wb, wmaj = wr + wq, wpc = wmin + wmaj;
    int bmin = bn + bb, bmaj = br + bq, bpc = bmin + bmaj;

    int m = pawn_count(wp) - pawn_count(bp);
    // Rook terms need equal queen counts. Two White rooks against rook and minor (wpc = bpc = 2):
    // the pair costs 25 and the rook surplus another 25 * (2 - 1), so m drops by 50.
    if (wq == bq) {
        if (wr >= 2) m -= 25;
        if (br >= 2) m += 25;
        if (wr != br && wpc == bpc) {
            if (br > wr)
                m += 25 * (bmaj - 1);
            else
                m -= 25 * (wmaj - 1);
        }
    }
    if (wb == 2) m += 50;
    if (bb == 2) m -= 50;
    m += 100 * wp + minor_value(wpc) * wmin + 525 * wr + 1000 * wq - 100 * bp -
         minor_value(bpc) * bmin - 525 * br - 1000 * bq;

    // Trade-down: the side ahead gains by its pawns and loses by the other side's pieces.
    auto trade_down = [&](int v) {
        // Example: v = 200 with 3 White pawns and 2 Black pieces gives 200 + 30 - 20 = 210;
        // balances within ±70 stay unchanged.
        if (wp > 0 && v > 70) return v + 10 * wp - 10 * bpc;
        if (v < -70 && bp > 0) return v - 10 * bp + 10 * wpc;
        return v;
    };
    bool minors = wmin + bmin > 0;
    // With no pawns trade_down changes nothing. Balances within ±399 are cut to a tenth,
    // truncating toward zero (325 gives 32), and returned when a minor exists or piece totals
    // differ.
    if (wp == 0 && bp == 0) {
        if (m >= -399 && m <= 399) {
            m /= 10;
            if (minors || wpc != bpc) return m;
        } else if (minors || wpc != bpc) {
            return trade_down(m);
        }
        // Reached only with no minors and equal piece totals, so these tests match exactly one
        // queen against one rook.
        if (wq == 1 && bq == 0 && br == 1) return 450;
        if (wr == 1 && wq == 0 && bq == 1) return -450;
        return trade_down(m);
    }
    if (wmaj == 0 && wp == 0) {
        if (wpc == 1 && bpc == 0 && bp <= 2) return -50;
    } else if (bmaj == 0 && bp == 0 && bmin == 1 && wpc == 0) {
        return wp <= 2 ? 50 : trade_down(m);
    } else if (wp == 1 && wmaj == 0) {
        if (wpc == 1 && bmaj == 1 && br == 1 && bp == 0 && bmin == 0) return 50;
        return trade_down(m);
    }
    if (bp == 1 && wmin == 0 && bmaj == 0 && wp == 0) {
        if (bpc == 1 && wpc == 1 && wr == 1) return -50;
        // Equals trade_down here, since wp is 0.
        return m < -70 && bp > 0 ? m - 10 * bp + 10 * wpc : m;
    }
    return trade_down(m);
}

// Zero counts add nothing: one White rook and two pawns against a Black knight give "KRPPkn".
std::string MaterialIndex::str() const {
    std::string s = "K";
    s += std::string(static_cast<std::size_t>(get_whitequeen()), 'Q');
    s += std::string(static_cast<std::size_t>(get_whiterook()), 'R');
    s += std::string(static_cast<std::size_t>(get_whitebishop()), 'B');
    s += std::string(static_cast<std::size_t>(get_whiteknight()), 'N');
    s += std::string(static_cast<std::size_t>(get_whitepawn()), 'P');
    s += "k";
    s += std::string(static_cast<std::size_t>(get_blackqueen()), 'q');
    s += std::string(static_cast<std::size_t>(get_blackrook()), 'r');
    s += std::string(static_cast<std::size_t>(get_blackbishop()), 'b');
    s += std::string(static_cast<std::size_t>(get_blackknight()), 'n');
    s += std::string(static_cast<std::size_t>(get_blackpawn()), 'p');
    return s;
}
