// TranspositionTable: allocation, replacement and fill statistics.
#include "transposition_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>

#include "large_pages.h"

// get_size and set_threshold count 64 bytes per bucket, so the record and bucket sizes must stay
// as asserted.
static_assert(sizeof(TTrecord) == 16 && sizeof(Bucket) == 64, "record layout");

int Bucket::has_date(unsigned char date) const {
    int n = 0;
    // Key 0 marks an empty record: its bucket 0 is never stored.
    for (TTrecord const& r : m_slot) n += r.get_key() != 0 && r.get_date() == date;
    return n;
}

bool Bucket::read(TTrecord& r) const {
    for (TTrecord const& s : m_slot)
        if (s.get_key() == r.get_key()) {
            uint64_t v = s.get_value();
            // Bits 48-63 hold the move, so a stored record without a move keeps the move the
            // caller put in r.
            if ((v >> 48) == 0) v |= r.get_value() & (0xFFFFULL << 48);
            r.set_value(v);
            return true;
        }
    return false;
}

void Bucket::write(TTrecord const& r) {
    for (TTrecord& s : m_slot)
        if (s.get_key() == r.get_key()) {
            s = r;
            return;
        }
    for (TTrecord& s : m_slot)
        if (s.get_date() != r.get_date()) {
            s.set_key(r.get_key());
            s.set_value(r.get_value());
            return;
        }
    int victim = 0;
    // Every slot here carries the new date. Exact records and drafts of 102 or more count as 102,
    // and only a non-exact slot below the running minimum displaces slot 0: with non-exact drafts
    // 8, 3, 5, 9, slot 1 is replaced; with all slots exact, slot 0 is.
    int draft =
        m_slot[0].is_exact_value() || m_slot[0].get_draft() >= 102 ? 102 : m_slot[0].get_draft();
    for (int i = 1; i < 4; ++i)
        if (!m_slot[i].is_exact_value() && m_slot[i].get_draft() < draft) {
            victim = i;
            draft  = m_slot[i].get_draft();
        }
    m_slot[victim].set_key(r.get_key());
    m_slot[victim].set_value(r.get_value());
}

std::string Bucket::dump() const {
    std::ostringstream os;
    for (TTrecord const& r : m_slot)
        os << std::hex << r.get_key() << "  score=" << (r.get_value() >> 32)
           << "  draft=" << std::dec << static_cast<int>(r.get_draft()) << '\n';
    return os.str();
}

// A zero-filled block of large pages: every probe of the search lands somewhere in the array.
Bucket* TranspositionTable::allocate(uint64_t count) {
    // A byte count that would overflow size_t fails the same way as a refused allocation.
    if (count > SIZE_MAX / sizeof(Bucket)) return nullptr;
    return static_cast<Bucket*>(
        large_page_allocate(static_cast<std::size_t>(count) * sizeof(Bucket)));
}

void TranspositionTable::release(Bucket* buckets, uint64_t count) {
    large_page_release(buckets, static_cast<std::size_t>(count) * sizeof(Bucket));
}

TranspositionTable::TranspositionTable()
    : m_buckets(nullptr), m_count(initial_count), m_threshold(0), m_enabled(true) {
    // The count halves from initial_count until an allocation succeeds, and a failure at min_count
    // throws.
    while (!(m_buckets = allocate(m_count))) {
        if (m_count == min_count) throw std::bad_alloc();
        m_count >>= 1;
    }
}

TranspositionTable::~TranspositionTable() {
    release(m_buckets, m_count);
}

uint64_t TranspositionTable::bucket_count_for(int mb) {
    if (mb < 6) mb = 6;
    // 16384 buckets of 64 bytes make 1 MiB, so a Hash of 100 asks for 1,638,400 buckets and gets
    // 2^20, which is 64 MiB.
    uint64_t wanted = static_cast<uint64_t>(mb) * 16384;
    uint64_t count  = 1;
    while (count * 2 <= wanted) count *= 2;
    if (count < min_count) count = min_count;
    if (count > max_count) count = max_count;
    return count;
}

void TranspositionTable::set_size(int mb) {
    for (uint64_t count = bucket_count_for(mb); count >= min_count; count >>= 1) {
        // A count equal to the current one keeps the table. Each failed allocation retries at half
        // the size, and if every try fails the old array stays.
        if (count == m_count) return;
        Bucket* b = allocate(count);
        if (b) {
            release(m_buckets, m_count);
            m_buckets = b;
            m_count   = count;
            return;
        }
    }
}

void TranspositionTable::set_threshold(int bytes) {
    // The threshold is kept in buckets: 6,000,000 bytes give 93750, so buckets 0 to 93750 are
    // never probed.
    m_threshold = bytes > 0 ? static_cast<uint64_t>(bytes) >> 6 : 0;
}

void TranspositionTable::clear() {
    if (m_threshold + 1 < m_count)
        std::memset(static_cast<void*>(m_buckets + m_threshold + 1), 0,
                    static_cast<std::size_t>(m_count - m_threshold - 1) * sizeof(Bucket));
}

int TranspositionTable::hashfull(unsigned char date) const {
    // At most 4000 records are sampled, so the count divided by 4 is per mille: 2000 dated records
    // give 500.
    uint64_t n = m_count < 1000 ? m_count : 1000;
    int found  = 0;
    for (uint64_t i = 0; i < n; ++i) found += m_buckets[i].has_date(date);
    return found >> 2;
}

bool TranspositionTable::read(TTrecord& r) const {
    return usable(r.get_key()) && m_buckets[bucket_index(r.get_key())].read(r);
}

void TranspositionTable::write(TTrecord const& r) {
    // A key whose bucket is not usable is dropped without being stored.
    if (usable(r.get_key())) m_buckets[bucket_index(r.get_key())].write(r);
}
