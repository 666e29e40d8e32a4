// FEN text of test positions given as squares of an endgame's men.
#include "position_text.h"

#include <cctype>

std::string position_fen(const std::string& endgame, const ref_position& p, int side) {
    // One letter per square; zero marks an empty square.
    char board[64];
    for (char& c : board) c = 0;
    // The second 'k' starts Black's letters; letters before it are White's, drawn in upper case.
    const size_t black_king = endgame.find('k', 1);
    for (size_t i = 0; i < endgame.size(); i++) {
        const bool white = i < black_king;
        const size_t at  = white ? i : i - black_king;
        const int sq     = white ? p.white.at(at) : p.black.at(at);
        // A square already taken gives the empty result.
        if (board[sq]) return "";
        board[sq] = white ? (char)std::toupper((unsigned char)endgame[i]) : endgame[i];
    }
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            char c = board[rank * 8 + file];
            if (!c) {
                empty++;
                continue;
            }
            // Runs of empty squares become a digit, flushed before a piece and at the end of the
            // rank.
            if (empty) fen += (char)('0' + empty);
            empty = 0;
            fen += c;
        }
        if (empty) fen += (char)('0' + empty);
        if (rank) fen += '/';
    }
    return fen + (side == 0 ? " w - - 0 1" : " b - - 0 1");
}
