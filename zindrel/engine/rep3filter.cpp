// Rep3filter: a small recorder of position keys that tells repetitions and the threefold draw.
#include "rep3filter.h"

#include <algorithm>

void Rep3filter::init(unsigned long long key) {
    m_keys.clear();
    m_keys.push_back(key);
}

void Rep3filter::add(Move const& m, unsigned long long key) {
    // A pawn move (low three bits of the piece code equal to 1) or a capture records a 0 barrier
    // first, and remove() drops that barrier together with the key.
    if ((m.piece_id() & 7) == 1 || m.capture_id() != 0) m_keys.push_back(0);
    m_keys.push_back(key);
}

void Rep3filter::remove() {
    if (m_keys.empty()) return;
    m_keys.pop_back();
    if (!m_keys.empty() && m_keys.back() == 0) m_keys.pop_back();
}

bool Rep3filter::repetition() const {
    if (m_keys.size() < 2) return false;
    uint64_t last = m_keys.back();
    // Walks back from the entry before the last: keys A,B,A give true, while A,0,B,A stop at the
    // barrier and give false.
    for (size_t i = m_keys.size() - 1; i-- > 0;) {
        if (m_keys[i] == 0) return false;
        if (m_keys[i] == last) return true;
    }
    return false;
}

std::string Rep3filter::result() const {
    if (m_keys.size() >= 3) {
        size_t n = m_keys.size();
        // Tests the last two entries and skips a barrier among them; the count runs over every
        // recorded key.
        for (uint64_t key : {m_keys[n - 1], m_keys[n - 2]}) {
            if (key != 0 && std::count(m_keys.begin(), m_keys.end(), key) >= 3)
                return "1/2-1/2 {Draw by threefold repetition}";
        }
    }
    return "*";
}
