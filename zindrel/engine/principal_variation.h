// PrincipalVariation and MultiPV: result lines of the search and the list the interface prints.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "move.h"

// One line of moves with its score and the iteration depth that found it.
class PrincipalVariation {
  public:
    static constexpr int max_moves = 102;

    PrincipalVariation() = default;
    PrincipalVariation(PrincipalVariation const& o);
    // Copies the line; the target's own version counts the assignment.
    PrincipalVariation& operator=(PrincipalVariation const& o);

    // All slots compared by their low 24 bits, whatever the sizes.
    bool operator==(PrincipalVariation const& o) const;
    bool operator!=(PrincipalVariation const& o) const { return !(*this == o); }
    // Deeper, or as deep and better.
    bool operator>(PrincipalVariation const& o) const;

    int size() const { return m_size.load(); }
    int score() const { return m_score.load(); }
    int depth() const { return m_depth.load(); }
    void set_score(int s) { m_score.store(s); }
    void set_depth(int d) { m_depth.store(d); }
    int version() const { return m_version; }
    void clear() {
        m_size.store(0);
        m_score.store(0);
    }

    // Slot i; i equal to the size appends a slot. Throws beyond that or past the last slot.
    Move& operator[](int i);
    Move const& operator[](int i) const;

    Move const* cbegin() const { return m_moves; }
    Move const* cend() const { return m_moves + size(); }
    Move const* begin() const { return cbegin(); }
    Move const* end() const { return cend(); }

    // Coordinate text of the moves, each followed by one blank.
    std::string str() const;

    friend PrincipalVariation operator+(Move const& m, PrincipalVariation const& line);

  private:
    std::atomic<int> m_size{0};
    std::atomic<int> m_score{0};
    std::atomic<int> m_depth{0};
    Move m_moves[max_moves];
    int m_version = 0;
};

// A new line: the move, then the given line's moves (cut at the last slot); score and depth 0.
PrincipalVariation operator+(Move const& m, PrincipalVariation const& line);

// The ordered, versioned list of result lines, best first.
class MultiPV {
  public:
    MultiPV()                 = default;
    MultiPV(MultiPV const& o) = default;
    MultiPV& operator=(MultiPV const& o);

    PrincipalVariation& operator[](int i) { return m_lines[static_cast<size_t>(i)]; }
    PrincipalVariation const& operator[](int i) const { return m_lines[static_cast<size_t>(i)]; }
    int size() const { return static_cast<int>(m_lines.size()); }
    std::vector<PrincipalVariation>::iterator begin() { return m_lines.begin(); }
    std::vector<PrincipalVariation>::iterator end() { return m_lines.end(); }
    std::vector<PrincipalVariation>::const_iterator begin() const { return m_lines.begin(); }
    std::vector<PrincipalVariation>::const_iterator end() const { return m_lines.end(); }

    int number() const { return m_number; }
    void set_number(int n) { m_number = n; }
    int version() const { return m_version; }
    void set_version(int v) { m_version = v; }
    void clear() { m_lines.clear(); }

    // Adds a line, replacing a kept line with the same first move; keeps the best number lines.
    void add(PrincipalVariation const& line);
    // Moves a random line within margin of the best score to the front (limited strength).
    void randomize(int margin);
    // The same with a given random number.
    void randomize(int margin, unsigned r);

  private:
    int m_number  = 1;
    int m_version = 0;
    std::vector<PrincipalVariation> m_lines;
};
