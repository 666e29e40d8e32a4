// Pawn-structure record computation and the pawn hash table.
#include "pawn_hash.h"

#include <iomanip>
#include <sstream>

#include "masks.h"

namespace {

constexpr std::array<uint8_t, 256> make_island_table() {
    std::array<uint8_t, 256> t{};
    for (int m = 0; m < 256; ++m) {
        int runs = 0;
        for (int f = 0; f < 8; ++f)
            if ((m >> f & 1) && (f == 0 || !(m >> (f - 1) & 1))) ++runs;
        t[m] = static_cast<uint8_t>(runs);
    }
    return t;
}

BitBoard file_fill(BitBoard const& b) {
    return PHTrecord::south_fill(PHTrecord::north_fill(b));
}

// The squares one file left and right of the set's squares.
BitBoard sideways(BitBoard const& b) {
    return ((b << 1) & not_a_file) | ((b >> 1) & not_h_file);
}

// The file mask (bit f: file f holds a member) of a set.
int file_mask(BitBoard const& b) {
    return static_cast<int>(BitBoard::to_ull(file_fill(b)) & 0xFF);
}

// Passed score: rank weights 25, 50, 100, 200 over the four ranks given, nearest first.
int rank_score(BitBoard const& set, BitBoard const& r25, BitBoard const& r50, BitBoard const& r100,
               BitBoard const& r200) {
    return 25 * (set & r25).popcount() + 50 * (set & r50).popcount() +
           100 * (set & r100).popcount() + 200 * (set & r200).popcount();
}

// Rear pawns of doubled pairs: pawns with an own pawn one to four ranks in front of them (towards
// rank 8 for White, rank 1 for Black).
int doubled_count(BitBoard const& pawns, bool white) {
    BitBoard ahead;
    for (int ranks = 1; ranks <= 4; ++ranks)
        ahead |= white ? pawns >> (8 * ranks) : pawns << (8 * ranks);
    return (pawns & ahead).popcount();
}

} // namespace

const std::array<uint8_t, 256> PHTrecord::pawn_island_table = make_island_table();

// All sets with shifts and fills; nothing wraps round the board edge.
void PHTrecord::set_pawns(BitBoard const& w, BitBoard const& b) {
    std::array<BitBoard, 2> const open{~file_fill(w), ~file_fill(b)};
    open_files[0] = static_cast<uint8_t>(BitBoard::to_ull(open[0]) & 0xFF);
    open_files[1] = static_cast<uint8_t>(BitBoard::to_ull(open[1]) & 0xFF);

    // An isolated pawn has files without own pawns (or the edge) on both sides.
    BitBoard const w_iso =
        w & (((open[0] >> 1) & not_h_file) | h_file) & (((open[0] << 1) & not_a_file) | a_file);
    BitBoard const b_iso =
        b & (((open[1] >> 1) & not_h_file) | h_file) & (((open[1] << 1) & not_a_file) | a_file);
    isolated = static_cast<int8_t>(b_iso.popcount() - w_iso.popcount());

    weak[0]    = w & ~north_fill(sideways(w));
    weak[1]    = b & ~south_fill(sideways(b));
    weak_count = static_cast<int8_t>(weak[1].popcount() - weak[0].popcount());

    passed[0] = w & ~south_fill((b | sideways(b)) >> 8);
    passed[1] = b & ~north_fill((w | sideways(w)) << 8);

    BitBoard const w_connected = passed[0] & sideways(file_fill(passed[0]));
    BitBoard const b_connected = passed[1] & sideways(file_fill(passed[1]));
    passed_score[0] = static_cast<int16_t>(rank_score(passed[0], rank4, rank5, rank6, rank7) +
                                           rank_score(w_connected, rank4, rank5, rank6, rank7));
    passed_score[1] = static_cast<int16_t>(rank_score(passed[1], rank5, rank4, rank3, rank2) +
                                           rank_score(b_connected, rank5, rank4, rank3, rank2));

    islands =
        static_cast<int8_t>(pawn_island_table[file_mask(b)] - pawn_island_table[file_mask(w)]);
    doubled = static_cast<int8_t>(doubled_count(b, false) - doubled_count(w, true));
    BitBoard const rook_files = a_file | h_file;
    rook_pawns = static_cast<int8_t>((b & rook_files).popcount() - (w & rook_files).popcount());
}

PawnHashTable::PawnHashTable()
    : m_first_reads(0), m_conflicting_reads(0), m_total_reads(0), m_size(table_size), m_current(),
      m_table(table_size) {}

void PawnHashTable::clear() {
    for (PHTrecord& r : m_table) r.clear();
}

std::string PawnHashTable::stats() const {
    uint32_t used = 0;
    for (PHTrecord const& r : m_table) used += r.key != 0;
    std::ostringstream out;
    out << "PawnHashTable::stats() usage: " << std::setprecision(3) << 100.0 * used / m_size << "%"
        << "  first pht reads: " << m_first_reads << "  "
        << "  conflicting pht reads: " << m_conflicting_reads << "  total reads: " << m_total_reads
        << '\n';
    return out.str();
}
