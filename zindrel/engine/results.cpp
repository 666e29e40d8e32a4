// Engine: results to the interface ("info", "info hashfull", "bestmove") and the UCI log.
#include <string>

#include "engine.h"

void Engine::to_console() {
    int status = m_analysis.get_status();
    // A running search hands over its current lines; a finished one hands over its final lines,
    // and is announced only while the engine's state is still thinking.
    if (status == SearchThread::thinking) {
        collect(false);
    } else if (status == SearchThread::finished) {
        collect(true);
        if (m_state == thinking) announce(true);
    }
}

std::string Engine::score_text(int s) {
    // Scores within ±29897 are centipawns; beyond that the mate count comes from the distance to
    // 30000, so 29999 gives mate 1, 29997 gives mate 2 and -29998 gives mate -1.
    if (s >= -29897 && s <= 29897) return " score cp " + std::to_string(s);
    int m = s >= 0 ? (30000 - s) / 2 + 1 : (-30000 - s) / 2;
    return " score mate " + std::to_string(m);
}

bool Engine::send_info(SearchThread& analysis, bool final_lines) {
    int depth      = analysis.get_iteration();
    uint64_t nodes = analysis.get_node_count();
    uint64_t ms    = analysis.get_running_time();
    // Lines of the first millisecond wait for a later pass; a finished search shows its last.
    if (ms == 0 && !final_lines) return false;
    if (ms == 0) ms = 1;
    // Dividing first truncates to whole thousands, so 1500 nodes in 1000 ms report nps 1000; ms
    // was raised to 1 above, so the final lines never divide by zero.
    uint64_t nps = nodes / ms * 1000;
    int seldepth = analysis.get_seldepth();
    for (size_t i = 0; i < m_last_lines.size(); ++i) {
        PrincipalVariation const& pv = m_last_lines[i];
        std::string line =
            "info depth " + std::to_string(depth) + " seldepth " + std::to_string(seldepth);
        if (m_last_multipv > 1) line += " multipv " + std::to_string(i + 1);
        line += score_text(pv.score());
        line += " time " + std::to_string(ms) + " nodes " + std::to_string(nodes) + " nps " +
                std::to_string(nps) + " pv ";
        for (Move const& m : pv) line += m.algebraic(m_chess960) + " ";
        log("engine -> " + line);
        queue(line);
    }
    return true;
}

void Engine::send_hashfull(SearchThread& analysis) {
    std::string line = "info hashfull " + std::to_string(analysis.get_hashfull());
    log("engine -> " + line);
    queue(line);
}
