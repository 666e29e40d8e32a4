// PrincipalVariation and MultiPV: result lines of the search and the list the interface prints.
#include "principal_variation.h"

#include <random>
#include <stdexcept>
#include <utility>

namespace {

const char* const range_error = "PrincipalVariation::operator[]() parameter out of range";

// Only these low 24 bits of each move word take part in line equality.
constexpr uint32_t low24 = 0xFFFFFF;

} // namespace

// The atomic fields are copied through load(), and the version is taken from the source line.
PrincipalVariation::PrincipalVariation(PrincipalVariation const& o)
    : m_size(o.m_size.load()), m_score(o.m_score.load()), m_depth(o.m_depth.load()),
      m_version(o.m_version) {
    for (int i = 0; i < max_moves; ++i) m_moves[i] = o.m_moves[i];
}

// The version is bumped before the self-assignment check, so even `a = a` counts as a change; the
// source's version is not copied.
PrincipalVariation& PrincipalVariation::operator=(PrincipalVariation const& o) {
    ++m_version;
    if (this == &o) return *this;
    m_size.store(o.m_size.load());
    m_score.store(o.m_score.load());
    m_depth.store(o.m_depth.load());
    for (int i = 0; i < max_moves; ++i) m_moves[i] = o.m_moves[i];
    return *this;
}

// Compares every one of the max_moves slots, including those past size(); size, score and depth
// play no part.
bool PrincipalVariation::operator==(PrincipalVariation const& o) const {
    for (int i = 0; i < max_moves; ++i)
        if (((m_moves[i].word() ^ o.m_moves[i].word()) & low24) != 0) return false;
    return true;
}

bool PrincipalVariation::operator>(PrincipalVariation const& o) const {
    return depth() > o.depth() || (depth() == o.depth() && score() > o.score());
}

// An index equal to the current size is allowed and grows the line by one, so writing
// `line[line.size()]` appends a move; anything larger throws.
Move& PrincipalVariation::operator[](int i) {
    int n = m_size.load();
    if (i < 0 || i > n || i >= max_moves) throw std::logic_error(range_error);
    if (i == n) m_size.fetch_add(1);
    return m_moves[i];
}

Move const& PrincipalVariation::operator[](int i) const {
    if (i < 0 || i >= m_size.load()) throw std::logic_error(range_error);
    return m_moves[i];
}

std::string PrincipalVariation::str() const {
    std::string text;
    for (Move const& m : *this) text += m.algebraic(false) + " ";
    return text;
}

// The result is m followed by the line, cut to max_moves moves in total, so the line's last move
// is dropped when it is already full; score and depth stay at their defaults.
PrincipalVariation operator+(Move const& m, PrincipalVariation const& line) {
    PrincipalVariation result;
    int n = line.size();
    if (n > PrincipalVariation::max_moves - 1) n = PrincipalVariation::max_moves - 1;
    result.m_moves[0] = m;
    for (int i = 0; i < n; ++i) result.m_moves[i + 1] = line.m_moves[i];
    result.m_size.store(n + 1);
    return result;
}

MultiPV& MultiPV::operator=(MultiPV const& o) {
    ++m_version;
    if (this == &o) return *this;
    m_number = o.m_number;
    m_lines  = o.m_lines;
    return *this;
}

// An old line with the same first move is replaced: it is overwritten by the last line and the
// last is popped, and the sort below restores the order.
void MultiPV::add(PrincipalVariation const& line) {
    if (line.size() == 0) return;
    Move first = line[0];
    for (size_t k = 0; k < m_lines.size(); ++k) {
        if (m_lines[k].size() > 0 && m_lines[k][0] == first) {
            m_lines[k] = m_lines.back();
            m_lines.pop_back();
            break;
        }
    }
    m_lines.push_back(line);
    // Selection by depth, then score; of equal lines the earliest wins.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < m_lines.size(); ++j)
            if (m_lines[j] > m_lines[best]) best = j;
        if (best != i) std::swap(m_lines[i], m_lines[best]);
    }
    while (m_lines.size() > static_cast<size_t>(m_number < 0 ? 0 : m_number)) m_lines.pop_back();
    ++m_version;
}

void MultiPV::randomize(int margin) {
    std::random_device device("default");
    randomize(margin, device());
}

// An empty list has nothing to choose from and is left alone.
void MultiPV::randomize(int margin, unsigned r) {
    // Sorts by score alone, then counts the lines within margin of the best; with a margin of zero
    // or more the best counts itself, so k is at least one. Example: scores 50, 40, 10, margin 15
    // gives k = 2, and r = 7 makes j = 1, so the 40 line moves to the front.
    if (m_lines.empty()) return;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < m_lines.size(); ++j)
            if (m_lines[j].score() > m_lines[best].score()) best = j;
        if (best != i) {
            PrincipalVariation keep = m_lines[i];
            m_lines[i]              = m_lines[best];
            m_lines[best]           = keep;
        }
    }
    unsigned k = 0;
    for (auto const& line : m_lines)
        if (line.score() >= m_lines[0].score() - margin) ++k;
    unsigned j = r % k;
    if (j != 0) std::swap(m_lines[0], m_lines[j]);
}
