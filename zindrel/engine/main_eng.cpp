// Program entry of zindrel: builds the queues, the input thread and the Engine, then runs the
// 5 ms main loop.
#include <cerrno>
#include <ctime>
#include <functional>
#include <iostream>
#include <thread>

#include "communicator.h"
#include "console_input.h"
#include "engine.h"
#include "files.h"

namespace {

// The reply to "uci".
const char* const uci_reply[] = {
    "id name Zindrel 0.40.1",
    "id author the Zindrel developers",
    "option name Hash type spin default 128 min 6 max 4096",
    "option name Threads type spin default 1 min 1 max 2",
    "option name Ponder type check default true",
    "option name OwnBook type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 2000 min 1500 max 2200",
    "option name UCI_Chess960 type check default false",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name Debug type check default false",
    "uciok",
};

// Sleeps 5 ms, resuming after signals.
void sleep_5ms() {
    timespec left{0, 5000000};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

} // namespace

int main() {
    // The input thread reads cin while the main thread writes cout: no tie between them.
    std::cin.tie(nullptr);
    LogFile uci_log;
    Communicator engine_side;
    Communicator console_side;
    ConsoleInput input(console_side);
    std::thread input_thread(std::ref(input));
    Engine engine(engine_side, uci_log);

    for (;;) {
        std::string line = console_side.from_interface();
        if (line == "uci") {
            for (const char* reply : uci_reply) std::cout << reply << std::endl;
            continue;
        }
        if (line == "quit") break;
        if (!line.empty()) engine_side.to_engine(line);
        engine.from_console();
        engine.to_console();
        // Every queued line goes out in this pass, so replies never lag behind a backlog.
        for (std::string out = engine_side.from_engine(); !out.empty();
             out             = engine_side.from_engine())
            std::cout << out << '\n';
        std::cout << std::flush;
        sleep_5ms();
    }
    input_thread.join();
    engine_side.to_engine("quit");
    engine.from_console();
    return 0;
}
