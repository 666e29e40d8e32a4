// TranspositionTable: buckets of four 16-byte records keyed by the 64-bit position key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "move.h"

class ChessPosition;

enum bound_t : unsigned { upper_bound = 0, lower_bound = 1, exact_value = 2 };

// Scores beyond this are mate scores, stored relative to the storing node.
inline constexpr int tt_mate_limit = 29897;

// The low 16 bits of a Move: to (0-5), from (6-11), move_t (12-14), gives check (15).
class TTmove {
  public:
    constexpr TTmove() : m_w(0) {}
    constexpr TTmove(unsigned short w) : m_w(w) {}
    TTmove(Move const& m) : m_w(static_cast<uint16_t>(m.word() & 0xFFFF)) {}
    TTmove& operator=(Move const& m) {
        m_w = static_cast<uint16_t>(m.word() & 0xFFFF);
        return *this;
    }
    bool operator==(TTmove const& o) const { return m_w == o.m_w; }
    bool operator!=(TTmove const& o) const { return m_w != o.m_w; }
    bool nomove() const { return m_w == 0; }
    move_t code() const { return static_cast<move_t>((m_w >> 12) & 7); }
    Square from() const { return m_w ? Square((m_w >> 6) & 63) : Square(64); }
    Square to() const { return m_w ? Square(m_w & 63) : Square(64); }
    void from(char s) { m_w = static_cast<uint16_t>((m_w & ~(63u << 6)) | ((s & 63u) << 6)); }
    void to(char s) { m_w = static_cast<uint16_t>((m_w & ~63u) | (s & 63u)); }
    void clear() { m_w = 0; }
    TTmove const& id() const { return *this; }
    uint16_t word() const { return m_w; }

    // The board's piece on the from square (0 for kind 0).
    int piece(ChessPosition const& p) const;
    // The captured piece as the board gives it (en passant: the enemy pawn; castling: 0).
    int capture(ChessPosition const& p) const;
    std::string algebraic(ChessPosition const& p) const;
    // The full Move in the position, ordering class hashtable_move.
    Move operator()(ChessPosition const& p) const;

  private:
    uint16_t m_w;
};

// Record layout: key (64 bits) and a value word whose bits are
//   0-7 zero, 8-15 date, 16-23 draft, 24-31 bound_t, 32-47 score (signed), 48-63 TTmove.
class TTrecord {
  public:
    TTrecord() : m_key(0), m_value(0) {}
    void clear() { m_key = m_value = 0; }
    // Copies key and value; a source without move keeps the target's move when the keys agree.
    TTrecord& operator=(TTrecord const& o) {
        uint64_t v = o.m_value;
        if (o.m_key == m_key && (v >> 48) == 0) v |= m_value & (0xFFFFULL << 48);
        m_key   = o.m_key;
        m_value = v;
        return *this;
    }
    TTrecord(TTrecord const& o) = default;
    bool operator==(TTrecord const& o) const { return m_key == o.m_key && m_value == o.m_value; }
    bool operator!=(TTrecord const& o) const { return !(*this == o); }

    uint64_t get_key() const { return m_key; }
    void set_key(uint64_t k) { m_key = k; }
    uint64_t get_value() const { return m_value; }
    void set_value(uint64_t v) { m_value = v; }
    TTmove get_move() const { return TTmove(static_cast<unsigned short>(m_value >> 48)); }
    unsigned char get_date() const { return static_cast<unsigned char>(m_value >> 8); }
    unsigned char get_draft() const { return static_cast<unsigned char>(m_value >> 16); }
    bound_t get_bound() const { return static_cast<bound_t>((m_value >> 24) & 0xFF); }
    bool is_exact_value() const { return get_bound() == exact_value; }
    bool is_upperbound() const { return get_bound() == upper_bound; }
    bool is_lowerbound() const { return get_bound() == lower_bound; }
    // The setters OR their field in: they are meant for a cleared record.
    void set_move(TTmove const& m) { m_value |= static_cast<uint64_t>(m.word()) << 48; }
    void set_bound(bound_t b) { m_value |= static_cast<uint64_t>(b & 0xFF) << 24; }
    void set_draft(unsigned char const& d) { m_value |= static_cast<uint64_t>(d) << 16; }
    void set_date(unsigned char const& d) { m_value |= static_cast<uint64_t>(d) << 8; }
    // Stores a score seen at a ply; mate scores become relative to this node.
    void set_score(int const& score, int const& ply) {
        int s = score > tt_mate_limit ? score + ply : score < -tt_mate_limit ? score - ply : score;
        uint64_t bits = static_cast<uint16_t>(static_cast<int16_t>(s));
        m_value       = (m_value & ~(0xFFFFULL << 32)) | (bits << 32);
    }
    // The score re-based to the reading ply.
    int get_score(int const& ply) const {
        int s = static_cast<int16_t>(static_cast<uint16_t>(m_value >> 32));
        if (s > tt_mate_limit) return static_cast<int16_t>(s - ply);
        if (s < -tt_mate_limit) return static_cast<int16_t>(s + ply);
        return s;
    }

  private:
    uint64_t m_key;
    uint64_t m_value;
};

// Four records, 64 bytes.
class Bucket {
  public:
    void clear() {
        for (TTrecord& r : m_slot) r.clear();
    }
    // How many records hold a position and carry the date.
    int has_date(unsigned char date) const;
    // Hit: r takes the stored value (keeping its own move when the stored one is 0).
    bool read(TTrecord& r) const;
    // Same key overwritten; else the first older-date slot; else the shallowest non-exact one.
    void write(TTrecord const& r);
    std::string dump() const;
    TTrecord const& slot(int i) const { return m_slot[i]; }
    TTrecord& slot(int i) { return m_slot[i]; }

  private:
    TTrecord m_slot[4];
};

class TranspositionTable {
  public:
    // Bucket counts: 2^21 at start; at least 2^17 (8 MiB, more than the 6,000,000 bytes and one
    // bucket that endgame tables may reserve); at most 2^24 (1 GiB).
    static constexpr uint64_t initial_count = 1ULL << 21;
    static constexpr uint64_t min_count     = 1ULL << 17;
    static constexpr uint64_t max_count     = 1ULL << 24;

    TranspositionTable();
    ~TranspositionTable();
    TranspositionTable(TranspositionTable const&)            = delete;
    TranspositionTable& operator=(TranspositionTable const&) = delete;

    unsigned char* get_uchar_adress() { return reinterpret_cast<unsigned char*>(m_buckets); }
    // Size in MiB.
    uint64_t get_size() const { return m_count * 64 / (1ULL << 20); }
    // Resize for a Hash value in MiB (old content lost); keeps the current array when no smaller
    // one can be allocated.
    void set_size(int mb);
    // Bucket count that a Hash value asks for: the largest power of two not above mb * 16384,
    // held to [min_count, max_count].
    static uint64_t bucket_count_for(int mb);
    // Buckets at indices up to bytes / 64 are left alone by read, write and clear.
    void set_threshold(int bytes);
    uint64_t get_threshold() const { return m_threshold * 64; }
    bool enabled() const { return m_enabled; }
    void set_enabled(bool e) { m_enabled = e; }
    // Zeroes every bucket above the threshold.
    void clear();
    // Per mille of records holding a position with the date among the first 1000 buckets.
    int hashfull(unsigned char date) const;
    bool read(TTrecord& r) const;
    void write(TTrecord const& r);

    // Direct access for the search's inline probes.
    uint64_t bucket_count() const { return m_count; }
    uint64_t threshold_buckets() const { return m_threshold; }
    uint64_t bucket_index(uint64_t key) const { return key & (m_count - 1); }
    Bucket& bucket(uint64_t index) { return m_buckets[index]; }
    Bucket const& bucket(uint64_t index) const { return m_buckets[index]; }
    // True when the bucket of the key may be read and written.
    bool usable(uint64_t key) const { return m_enabled && bucket_index(key) > m_threshold; }

  private:
    static Bucket* allocate(uint64_t count);
    static void release(Bucket* buckets, uint64_t count);
    Bucket* m_buckets;
    uint64_t m_count;
    uint64_t m_threshold;
    bool m_enabled;
};
