// Search output: move text, thinking lines, MultiPV lines and the move announcement.
#include "output.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "root_search.h"
#include "search.h"
#include "search_control.h"

// Text and newline go out in one write when they fit in the buffer, which takes up to 4094
// characters; longer text takes two writes. The flush makes each line reach the interface at once.
void print_line(const char* text) {
    size_t n = strlen(text);
    char buf[4096];
    if (n + 1 < sizeof buf) {
        memcpy(buf, text, n);
        buf[n] = '\n';
        fwrite(buf, 1, n + 1, stdout);
    } else {
        fwrite(text, 1, n, stdout);
        fputc('\n', stdout);
    }
    fflush(stdout);
}

// Appends printf-style text to text[used..size); returns the new used length.
static int append(char* text, int used, int size, const char* format, ...) {
    // A full buffer leaves used unchanged, so later appends become no-ops.
    if (used >= size - 1) return used;
    va_list args;
    va_start(args, format);
    // vsnprintf truncates but returns the full length, hence the clamp below: size 10, used 5 and
    // n 8 give 13, clamped to 9.
    int n = vsnprintf(text + used, static_cast<size_t>(size - used), format, args);
    va_end(args);
    if (n < 0) return used;
    used += n;
    return used < size - 1 ? used : size - 1;
}

// Writes the two characters of square sq; returns 2.
static int square_text(char* out, int sq) {
    // Inverse of the input's square numbering: 52 gives file 'a' + 4 and rank 8 - 6, which is
    // "e2".
    out[0] = static_cast<char>('a' + (sq & 7));
    out[1] = static_cast<char>('0' + (8 - (sq >> 3)));
    return 2;
}

// Start square of the rook that a castling to the king destination `to` moves.
static int castling_rook_square(int to) {
    // Squares 56 and up form the rank-1 row, white's back row.
    int colour = to >= 56 ? WHITE : BLACK;
    int wing   = (to & 7) == 6 ? CASTLE_SHORT : CASTLE_LONG;
    return rook_start_square[colour][wing];
}

int format_move(char* out, move_record m) {
    int n = 0;
    // Fischer random castling is written as the king's square, then its rook's start square;
    // standard castling falls through to king from and to, like e1g1.
    if (m.type == MOVE_CASTLE && is_fischer_random()) {
        // UCI always names the king's square and its rook's square; xboard may use O-O.
        if (protocol_mode != PROTOCOL_UCI && strcmp(castle_style, "OO") == 0) {
            // By square_text's numbering, 62 is g1 and 6 is g8, the short-castling destinations.
            strcpy(out, (m.to == 62 || m.to == 6) ? "O-O" : "O-O-O");
            return static_cast<int>(strlen(out));
        }
        n += square_text(out + n, m.from);
        n += square_text(out + n, castling_rook_square(m.to));
        out[n] = 0;
        return n;
    }
    n += square_text(out + n, m.from);
    n += square_text(out + n, m.to);
    // Types 5 to 8 take the letters q, r, b and n in that order.
    if (m.type >= 5 && m.type <= 8) out[n++] = "qrbn"[m.type - 5];
    out[n] = 0;
    return n;
}

int append_line_moves(char* text, int used, int size, const move_record* line, int length) {
    char mv[8];
    for (int i = 0; i < length; i++) {
        // A move from 0 to 0 ends the line, the same test that prints "bestmove 0000".
        if (line[i].from == 0 && line[i].to == 0) break;
        format_move(mv, line[i]);
        used = append(text, used, size, " %s", mv);
    }
    return used;
}

int append_nps_and_score(char* text, int used, int size, int t, int score) {
    // t is in milliseconds and the division comes first: 123456 nodes in 100 ms give 1234 * 1000 =
    // 1234000. Times up to 16 ms print 0.
    if (t > 16)
        used = append(text, used, size, "nps %" PRIu64 " ",
                      (node_count / static_cast<uint64_t>(t)) * 1000);
    else
        used = append(text, used, size, "nps 0 ");
    // Beyond ±9000 the score is a mate distance in moves: 9997 gives (2) / 2 + 1 = 2, and -9996
    // gives (19995 >> 1) - 9999 = -2.
    if (score >= -9000 && score <= 9000)
        used = append(text, used, size, "score cp %d ", score);
    else if (score > 0)
        used = append(text, used, size, "score mate %d ", (9999 - score) / 2 + 1);
    else
        used = append(text, used, size, "score mate %d ", ((9999 - score) >> 1) - 9999);
    return used;
}

void print_thinking(int depth, int score) {
    char text[2048];
    int used = 0;
    int t    = elapsed_ms();
    int len  = pv_length[search_ply];
    if (protocol_mode != PROTOCOL_UCI) {
        // Under xboard, lines are withheld until node_count passes noise; a negative noise shows
        // every line.
        if (engine_settings.noise >= 0 &&
            node_count <= static_cast<uint64_t>(engine_settings.noise))
            return;
        // While pondering the score is shown negated.
        int shown = engine_state == STATE_PONDERING ? -score : score;
        // xboard gets the time in centiseconds: t / 10.
        used =
            append(text, used, sizeof text, "%d %d %d %" PRIu64, depth, shown, t / 10, node_count);
    } else {
        used =
            append(text, used, sizeof text, "info depth %d seldepth %d time %d nodes %" PRIu64 " ",
                   depth, sel_depth, t, node_count);
        used = append_nps_and_score(text, used, sizeof text, t, score);
        // last_fail 1 prints an upper bound and 2 a lower bound.
        if (last_fail == 1)
            used = append(text, used, sizeof text, "upperbound ");
        else if (last_fail == 2)
            used = append(text, used, sizeof text, "lowerbound ");
        used = append(text, used, sizeof text, "pv");
    }
    append_line_moves(text, used, sizeof text, pv_table[0], len);
    print_line(text);
}

void print_bestmove(move_record best, move_record ponder) {
    char text[64];
    char mv[8];
    if (protocol_mode != PROTOCOL_UCI) {
        format_move(mv, best);
        // Fischer random castling is announced as O-O or O-O-O whatever the castling style.
        if (best.type == MOVE_CASTLE && is_fischer_random())
            snprintf(text, sizeof text, "move %s",
                     (best.to == 62 || best.to == 6) ? "O-O" : "O-O-O");
        else if (strlen(mv) == 4)
            snprintf(text, sizeof text, "move %s ", mv);
        else
            snprintf(text, sizeof text, "move %s", mv);
        print_line(text);
        return;
    }
    // A from 0 to 0 best move is sent as "bestmove 0000".
    if (best.from == 0 && best.to == 0) {
        print_line("bestmove 0000");
        return;
    }
    format_move(mv, best);
    int used = snprintf(text, sizeof text, "bestmove %s", mv);
    // A ponder move is added only when pondering is on and the move is not from 0 to 0.
    if (ponder_enabled && !(ponder.from == 0 && ponder.to == 0)) {
        format_move(mv, ponder);
        snprintf(text + used, sizeof text - static_cast<size_t>(used), " ponder %s", mv);
    }
    print_line(text);
}

void print_multipv_line(int depth, int line_number, int score, int length,
                        const move_record* line) {
    char text[2048];
    int t    = elapsed_ms();
    int used = append(text, 0, sizeof text, "info depth %d multipv %d time %d nodes %" PRIu64 " ",
                      depth, line_number, t, node_count);
    used     = append_nps_and_score(text, used, sizeof text, t, score);
    used     = append(text, used, sizeof text, "pv");
    append_line_moves(text, used, sizeof text, line, length);
    print_line(text);
}

void print_currmove(int depth, move_record m, int number) {
    char text[96];
    char mv[8];
    format_move(mv, m);
    snprintf(text, sizeof text, "info depth %d currmove %s currmovenumber %d", depth, mv, number);
    print_line(text);
}
