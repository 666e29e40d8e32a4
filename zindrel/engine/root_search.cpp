// SearchThread: the root search, its extra result lines and the endgame-table work it does.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "search_thread.h"

namespace {

constexpr int reserved_bytes = 6000000; // the endgame tables' area of the transposition table
constexpr unsigned slice_keys = Egt4Pieces::table_bytes / 80; // keys of one slice of a step

// Removes the first move equal to m (low 24 bits) from the list.
void remove(Move const& m, MoveList& list) {
    for (int i = 0; i < list.size(); ++i) {
        if (list[i] == m) {
            for (int j = i + 1; j < list.size(); ++j) list[j - 1] = list[j];
            list.set_size(list.size() - 1);
            return;
        }
    }
}

} // namespace

int SearchThread::root_search(int depth, int alpha, int beta) {
    endgame_tables();
    PrincipalVariation line;
    int result = pv_search(depth, alpha, beta, line);
    {
        std::lock_guard<std::mutex> lock(m_line_mutex);
        m_lines.clear();
        m_lines.add(root_line());
    }
    if (m_multipv >= 2 && get_action() != stop_search) extra_lines(depth, best_move());
    return result;
}

// The second and later result lines: each the best of the root moves not yet shown.
void SearchThread::extra_lines(int depth, Move best) {
    Move buffer[MoveList::capacity];
    MoveList list(buffer);
    m_root_generator.generate_moves(chessposition(), list);
    remove(best, list);
    for (int k = 1; k < m_multipv && list.size() > 0; ++k) {
        int top = -infinity;
        PrincipalVariation candidate;
        for (int i = 0; i < list.size(); ++i) {
            Move m = list[i];
            PrincipalVariation child;
            make_move(m);
            int s = -pv_search(depth - 1, -infinity, -top, child);
            unmake_move(m);
            if (get_action() == stop_search) return;
            if (s > top) {
                candidate = m + child;
                candidate.set_score(s);
                candidate.set_depth(depth);
                top = s;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_line_mutex);
            m_lines.add(candidate);
        }
        remove(candidate[0], list);
    }
}

void SearchThread::release_endgame_tables() {
    m_kbnk.clear();
    m_kqkr.clear();
    if (m_tt.threshold_buckets() > 0) {
        m_tt.set_threshold(0);
        // The tables' bytes are no transposition records: give the area back empty.
        uint64_t bytes = (uint64_t(reserved_bytes) / 64 + 1) * 64;
        if (bytes > m_tt.bucket_count() * 64) bytes = m_tt.bucket_count() * 64;
        std::memset(m_tt.get_uchar_adress(), 0, static_cast<size_t>(bytes));
    }
}

// Lends the reserved area to the table that the root's material selects and builds it while
// the clock leaves enough time; any other material gives the area back.
void SearchThread::endgame_tables() {
    ChessPosition const& p = chessposition();
    std::string sig        = p.materialindex().str();
    bool pawns             = static_cast<bool>(p.white_pawn() | p.black_pawn());
    int others             = p.pieces().popcount() - 2;
    Egt4Pieces* table      = nullptr;
    Egt4Pieces* other      = nullptr;
    int reserve            = 0;
    if (!pawns && others <= 2) {
        if (sig == "KBNk" || sig == "Kkbn") {
            table   = &m_kbnk;
            other   = &m_kqkr;
            reserve = 2000;
        } else if (sig == "KQkr" || sig == "KRkq" || sig == "KQk" || sig == "Kkq" || sig == "KRk" ||
                   sig == "Kkr") {
            table   = &m_kqkr;
            other   = &m_kbnk;
            reserve = 4000;
        }
    }
    if (table == nullptr) {
        release_endgame_tables();
        return;
    }
    if (table->step() <= Egt4Pieces::last_step) {
        m_tt.set_threshold(reserved_bytes);
        if (table->step() < 0) {
            // Both tables share the area: the other one loses its bytes.
            other->clear();
            table->set_memory(m_tt.get_uchar_adress(), m_tt.bucket_count() * 64);
        }
    }
    // Work in slices, and start one only when the longest slice so far would still end before
    // the move is due; the loop ends as soon as the table is finished.
    TimeManager& tm = time_manager();
    while (!table->ready() && get_action() != stop_search) {
        uint64_t e = tm.elapsed();
        if (tm.remaining_time(e) <= reserve) break;
        if (tm.time_to_move(e + static_cast<uint64_t>(std::ceil(m_longest_slice_ms)))) break;
        auto start = std::chrono::steady_clock::now();
        table->create(slice_keys);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        m_longest_slice_ms = std::max(m_longest_slice_ms, ms);
    }
}
