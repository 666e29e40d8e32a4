// Construction of the leaper attack tables, the line tables and the distance tables.
#include "attacks.h"

#include <algorithm>
#include <cstdlib>

#include "masks.h"

Attacks::Attacks() {
    for (int s = 0; s < 64; ++s) {
        BitBoard b  = Square::bb[s];
        // Shifts of 17, 15 move one file and 10, 6 move two files; each file mask drops the jumps
        // that wrapped round the board edge.
        m_knight[s] = ((b << 17) & not_a_file) | ((b >> 15) & not_a_file) |
                      ((b << 15) & not_h_file) | ((b >> 17) & not_h_file) |
                      ((b << 10) & not_ab_file) | ((b >> 6) & not_ab_file) |
                      ((b << 6) & not_gh_file) | ((b >> 10) & not_gh_file);
        // The square's east and west neighbours, with wraps masked; shifting this row and the
        // square up and down a rank gives the other six king squares, and shifts off the board
        // give the empty set.
        BitBoard h = ((b >> 1) & not_h_file) | ((b << 1) & not_a_file);
        m_king[s]  = (b >> 8) | (b << 8) | h | (h << 8) | (h >> 8);
    }
}

Connections::Connections() : m_rook{}, m_bishop{}, m_queen{}, m_segment{}, m_closed{} {
    for (int s = 0; s < 64; ++s) {
        m_rook[s]   = MagicMoves::rook_moves(Square(s), BitBoard());
        m_bishop[s] = MagicMoves::bishop_moves(Square(s), BitBoard());
        m_queen[s]  = m_rook[s] | m_bishop[s];
    }
    for (int a = 0; a < 64; ++a)
        for (int b = a + 1; b < 64; ++b) {
            int df = b % 8 - a % 8, dr = b / 8 - a / 8;
            // Pairs not on a common rank, file or diagonal keep the empty segment from the
            // initialiser.
            if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) continue;
            // For a=0, b=18: dr=2, df=2, so step 9 and the segment is square 9 alone.
            int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
            BitBoard between;
            for (int s = a + step; s != b; s += step) between.set_square(Square(s));
            m_segment[a][b] = m_segment[b][a] = between;
        }
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            m_closed[a][b] = m_segment[a][b] | Square::bb[a] | Square::bb[b];
}

Distance::Distance() {
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            m_distance[a][b] =
                static_cast<uint8_t>(std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)));
    for (int s = 0; s < 64; ++s) {
        BitBoard disc = Square::bb[s];
        m_disc[s][0]  = disc;
        for (int r = 1; r < 8; ++r) {
            BitBoard g   = disc | (disc >> 8) | (disc << 8);
            // Each pass grows the disc by one king step, so disc r is nested in disc r+1.
            disc         = g | ((g << 1) & ~a_file) | ((g >> 1) & ~h_file);
            m_disc[s][r] = disc;
        }
    }
}
