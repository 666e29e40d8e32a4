// Benchmark: time to build each four-piece endgame table, one create() step after another.
#include <chrono>
#include <cstdio>
#include <vector>

#include "attacks.h"
#include "egt4pieces.h"

int main() {
    Attacks const attacks;
    struct Ending {
        piece_t piece1, piece2;
    };
    // One buffer is lent to both tables in turn, so the second build overwrites the first.
    std::vector<unsigned char> memory(Egt4Pieces::table_bytes);
    for (Ending e : {Ending{white_knight, white_bishop}, Ending{white_queen, black_rook}}) {
        Egt4Pieces table(attacks, e.piece1, e.piece2);
        table.set_memory(memory.data(), memory.size());
        auto start   = std::chrono::steady_clock::now();
        int calls    = 0;
        double first = 0.0;
        // Each create() call runs one step, and the first step's time is read right after that
        // call.
        while (!table.ready()) {
            table.create();
            if (++calls == 1) first = table.seconds_in_create();
        }
        double total =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int longest = 0;
        // Only values below 128 count towards the longest win printed.
        for (unsigned k = 0; k < table.size(); ++k)
            if (table[k] < 128 && table[k] > longest) longest = table[k];
        std::printf(
            "%s: %.2f s (first step %.2f s, %d calls, longest win %d plies, %.1f M moves)\n",
            table.name().c_str(), total, first, calls, longest,
            static_cast<double>(table.moves_made()) / 1e6);
    }
    return 0;
}
