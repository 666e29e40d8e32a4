// Engine: the UCI front end: commands, results to the interface and the UCI log.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "book.h"
#include "chess_position.h"
#include "communicator.h"
#include "files.h"
#include "hasher.h"
#include "move_generator.h"
#include "principal_variation.h"
#include "search_thread.h"
#include "tables.h"

class Engine {
  public:
    // What the interface asked for.
    enum state_t : int { idle = 0, thinking = 1, pondering = 2, infinite = 3 };

    Engine(Communicator& communicator, LogFile& uci_log);
    ~Engine();
    Engine(Engine const&)            = delete;
    Engine& operator=(Engine const&) = delete;

    // Executes every command line waiting in the engine side's queue.
    void from_console();
    // Collects the search's results and queues output lines.
    void to_console();
    // Queues one "info" line per result line of the last copy; false when nothing could be
    // sent yet (no millisecond passed, unless these are a finished search's final lines).
    bool send_info(SearchThread& analysis, bool final_lines = false);
    // Queues the "info hashfull" line.
    void send_hashfull(SearchThread& analysis);
    // 1: start a search and wait until it runs; 2: stop it and wait until it has stopped.
    void set_action(char a);
    // Option names compared without regard to case.
    static bool equal_options(std::string a, std::string b);
    // Text of a search score: " score cp N" or " score mate N".
    static std::string score_text(int s);

  private:
    // Returns false when the rest of the queue must wait for the next pass.
    bool execute();
    void ucinewgame();
    void eval();
    void bench();
    void usermove(std::istringstream& words);
    void position();
    bool go(std::istringstream& words);
    void ponderhit();
    void setoption(std::istringstream& words);
    void isready();
    void stop();
    void quit();
    // True (with a note on standard error) while the search may use the position and tables.
    bool busy(std::string const& word);
    // The legal move of the text in the current position; throws std::logic_error otherwise.
    Move legal_move(std::string const& text);
    bool is_legal(Move const& m);
    // The legal move with the squares and kind of m; the null move when there is none.
    Move matching_legal_move(Move const& m);
    // Takes a copy of the result lines and sends it when it is newer than the last one sent.
    void collect(bool final_lines);
    // Counts the result lines as they stand as sent: none of them reaches the interface.
    void discard_lines();
    // Makes and announces the search's move; "bestmove 0000" when the root had no move.
    void announce(bool hashfull);
    void queue(std::string const& line);
    void log(std::string const& line);
    void open_book();
    // Gives the endgame tables' area back before the transposition table is resized.
    void resize_hash(int mb);
    static int guard_fresh_table(Tables& tables);

    Communicator& m_communicator;
    Tables m_tables;
    // Set before the search is built: its clearing of the transposition table is skipped while
    // the table is still as allocated (all zero); the constructor lifts it again.
    int m_fresh_table_guard;
    ChessPosition m_position;
    SearchThread m_analysis;
    std::thread m_search_thread;
    Hasher<1> m_book_hasher;
    Book m_book;
    MoveGenerator m_generator;
    int m_id;
    int m_last_multipv = 1;
    int m_last_version = 0;
    std::vector<PrincipalVariation> m_last_lines;
    std::string m_command;
    std::string m_last_position;
    bool m_debug    = false;
    bool m_own_book = false;
    bool m_chess960 = false;
    bool m_ponder   = true;
    int m_hash_mb   = 0;
    LogFile& m_uci_log;
    bool m_book_available = true;
    int m_state           = idle;
    bool m_quit           = false;
};
