// PHTrecord: what depends on the pawns alone; PawnHashTable: records by pawn key.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bitboard.h"
#include "large_pages.h"

// Sets index 0 White, 1 Black; "in front" is towards rank 8 for White, rank 1 for Black.
// Counts are Black minus White. A record fills one cache line: the stop, front, behind and open
// sets follow from the passers and the file masks, and are worked out when asked for.
struct alignas(64) PHTrecord {
    uint64_t key = 0;                      // pawn key of the structure; 0 in an empty record
    std::array<BitBoard, 2> passed{};      // no enemy pawn ahead on the same or an adjacent file
    std::array<BitBoard, 2> weak{};        // no own pawn on an adjacent file level or behind
    std::array<int16_t, 2> passed_score{}; // 25/50/100/200 by rank, connected passers twice
    std::array<uint8_t, 2> open_files{};   // bit f: file f holds no own pawn
    int8_t doubled    = 0;
    int8_t weak_count = 0;
    int8_t isolated   = 0;
    int8_t islands    = 0;
    int8_t rook_pawns = 0;

    void clear() { *this = PHTrecord(); }
    // Computes every field but the key from the two pawn sets.
    void set_pawns(BitBoard const& white, BitBoard const& black);

    // Squares one rank ahead of the passers.
    BitBoard stop(int colour) const { return colour == 0 ? passed[0] << 8 : passed[1] >> 8; }
    // Squares two or more ranks ahead of a passer, on its file.
    BitBoard front(int colour) const {
        return colour == 0 ? north_fill(passed[0] << 16) : south_fill(passed[1] >> 16);
    }
    // The rest of the passers' files: the squares behind them.
    BitBoard behind(int colour) const {
        return south_fill(north_fill(passed[colour])) &
               ~(passed[colour] | stop(colour) | front(colour));
    }
    // All squares of the files without own pawns.
    BitBoard open(int colour) const { return BitBoard(open_files[colour] * 0x0101010101010101ULL); }

    // Islands (runs of set bits) of every 8-bit file mask.
    static const std::array<uint8_t, 256> pawn_island_table;

    // A set with every square in front of its members (towards rank 8, or rank 1) added.
    static BitBoard north_fill(BitBoard b) {
        b |= b << 8;
        b |= b << 16;
        b |= b << 32;
        return b;
    }
    static BitBoard south_fill(BitBoard b) {
        b |= b >> 8;
        b |= b >> 16;
        b |= b >> 32;
        return b;
    }
};
static_assert(sizeof(PHTrecord) == 64, "a pawn record fills one cache line");

class PawnHashTable {
  public:
    static constexpr uint32_t table_size = 16384;

    PawnHashTable();

    // Clears every record; counters and the current record stay.
    void clear();
    // Copies the record of the key's slot into current when the slot holds that key.
    bool read(uint64_t key) {
        ++m_total_reads;
        PHTrecord const& slot = m_table[key & (m_size - 1)];
        if (slot.key == key) {
            m_current = slot;
            return true;
        }
        if (slot.key == 0)
            ++m_first_reads;
        else
            ++m_conflicting_reads;
        return false;
    }
    // Stores current into the slot of its key.
    void write() { m_table[m_current.key & (m_size - 1)] = m_current; }
    // The record of the key's slot when it holds that key (counted as read() counts), else
    // nothing; the current record is left alone.
    PHTrecord const* find(uint64_t key) {
        ++m_total_reads;
        PHTrecord const& slot = m_table[key & (m_size - 1)];
        if (slot.key == key) return &slot;
        if (slot.key == 0)
            ++m_first_reads;
        else
            ++m_conflicting_reads;
        return nullptr;
    }
    // Stores a record into the slot of its key and returns the stored record.
    PHTrecord const* store(PHTrecord const& r) {
        PHTrecord& slot = m_table[r.key & (m_size - 1)];
        slot            = r;
        return &slot;
    }
    // The slot of a key, for loading it ahead of a look-up.
    void const* slot_address(uint64_t key) const { return &m_table[key & (m_size - 1)]; }
    PHTrecord const& get_current() const { return m_current; }
    void set_current(PHTrecord const& r) { m_current = r; }
    // Usage and read counters as one line.
    std::string stats() const;

  private:
    uint64_t m_first_reads;
    uint64_t m_conflicting_reads;
    uint64_t m_total_reads;
    uint32_t m_size;
    PHTrecord m_current;
    std::vector<PHTrecord, LargePageAllocator<PHTrecord>> m_table; // 1 MB read at random
};
