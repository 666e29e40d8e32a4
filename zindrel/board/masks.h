// Named square masks: fixed program-wide square sets (a1 = bit 0).
#pragma once

#include "bitboard.h"

//                                     squares                          word
inline constexpr BitBoard a_file(0x0101010101010101ULL);                      // a1-a8
inline constexpr BitBoard h_file(0x8080808080808080ULL);                      // h1-h8
inline constexpr BitBoard b_file(0x0202020202020202ULL);                      // b1-b8
inline constexpr BitBoard c_file(0x0404040404040404ULL);                      // c1-c8
inline constexpr BitBoard d_file(0x0808080808080808ULL);                      // d1-d8
inline constexpr BitBoard e_file(0x1010101010101010ULL);                      // e1-e8
inline constexpr BitBoard f_file(0x2020202020202020ULL);                      // f1-f8
inline constexpr BitBoard g_file(0x4040404040404040ULL);                      // g1-g8
inline constexpr BitBoard rank1(0x00000000000000ffULL);                       // a1-h1
inline constexpr BitBoard rank2(0x000000000000ff00ULL);                       // a2-h2
inline constexpr BitBoard rank3(0x0000000000ff0000ULL);                       // a3-h3
inline constexpr BitBoard rank4(0x00000000ff000000ULL);                       // a4-h4
inline constexpr BitBoard rank5(0x000000ff00000000ULL);                       // a5-h5
inline constexpr BitBoard rank6(0x0000ff0000000000ULL);                       // a6-h6
inline constexpr BitBoard rank7(0x00ff000000000000ULL);                       // a7-h7
inline constexpr BitBoard rank8(0xff00000000000000ULL);                       // a8-h8
inline constexpr BitBoard not_a_file(0xfefefefefefefefeULL);                  // all but the a file
inline constexpr BitBoard not_h_file(0x7f7f7f7f7f7f7f7fULL);                  // all but the h file
inline constexpr BitBoard ab_file(0x0303030303030303ULL);                     // a and b files
inline constexpr BitBoard gh_file(0xc0c0c0c0c0c0c0c0ULL);                     // g and h files
inline constexpr BitBoard not_ab_file(0xfcfcfcfcfcfcfcfcULL);                 // c to h files
inline constexpr BitBoard not_gh_file(0x3f3f3f3f3f3f3f3fULL);                 // a to f files
inline constexpr BitBoard centre(0x0000001818000000ULL);                      // d4 e4 d5 e5
inline constexpr BitBoard bigcentre(0x00003c3c3c3c0000ULL);                   // c3-f6 block
inline constexpr BitBoard kings_half(0xf0f0f0f0f0f0f0f0ULL);                  // e to h files
inline constexpr BitBoard diagonal(0x8040201008040201ULL);                    // a1-h8
inline constexpr BitBoard antidiagonal(0x0102040810204080ULL);                // h1-a8
inline constexpr BitBoard diagonals(0x8142241818244281ULL);                   // both long diagonals
inline constexpr BitBoard hborder(0xff000000000000ffULL);                     // ranks 1 and 8
inline constexpr BitBoard vborder(0x8181818181818181ULL);                     // a and h files
inline constexpr BitBoard border(0xff818181818181ffULL);                      // 28 edge squares
inline constexpr BitBoard border_minus1(0x007e424242427e00ULL);               // ring b2-g2-g7-b7
inline constexpr BitBoard border_minus2(0x00003c24243c0000ULL);               // ring c3-f3-f6-c6
inline constexpr BitBoard white_corner(0x0100000000000080ULL);                // h1 a8
inline constexpr BitBoard black_corner(0x8000000000000001ULL);                // a1 h8
inline constexpr BitBoard corner(0x8100000000000081ULL);                      // a1 h1 a8 h8
inline constexpr BitBoard castlesquares(0xc7c300000000c3c7ULL);               // corner blocks
inline constexpr BitBoard white_squares(0x55aa55aa55aa55aaULL);               // 32 light squares
inline constexpr BitBoard black_squares(0xaa55aa55aa55aa55ULL);               // 32 dark squares
inline constexpr BitBoard f1g1(0x0000000000000060ULL);                        // f1 g1
inline constexpr BitBoard f8g8(0x6000000000000000ULL);                        // f8 g8
inline constexpr BitBoard b1c1d1(0x000000000000000eULL);                      // b1 c1 d1
inline constexpr BitBoard b8c8d8(0x0e00000000000000ULL);                      // b8 c8 d8
inline constexpr BitBoard g1h1h2(0x00000000000080c0ULL);                      // g1 h1 h2
inline constexpr BitBoard g8h8h7(0xc080000000000000ULL);                      // g8 h8 h7
inline constexpr BitBoard a1b1c1a2(0x0000000000000107ULL);                    // a1 b1 c1 a2
inline constexpr BitBoard a8b8c8a7(0x0701000000000000ULL);                    // a8 b8 c8 a7
inline constexpr BitBoard a1b2c3d4(0x0000000008040201ULL);                    // a1 b2 c3 d4
inline constexpr BitBoard a1b1c1(0x0000000000000007ULL);                      // a1 b1 c1
inline constexpr BitBoard a8b8c8(0x0700000000000000ULL);                      // a8 b8 c8
inline constexpr BitBoard g1h1(0x00000000000000c0ULL);                        // g1 h1
inline constexpr BitBoard g8h8(0xc000000000000000ULL);                        // g8 h8
inline constexpr BitBoard d3e3(0x0000000000180000ULL);                        // d3 e3
inline constexpr BitBoard d6e6(0x0000180000000000ULL);                        // d6 e6
inline constexpr BitBoard c2f2b3g3b6g6c7f7(0x0024420000422400ULL);            // knight ring
inline constexpr BitBoard a8_g8(0x7f00000000000000ULL);                       // a8-g8
inline constexpr BitBoard a1_g1(0x000000000000007fULL);                       // a1-g1
inline constexpr BitBoard b8_h8(0xfe00000000000000ULL);                       // b8-h8
inline constexpr BitBoard b1_h1(0x00000000000000feULL);                       // b1-h1
inline constexpr BitBoard a2_a4_c4(0x0000000007030100ULL);                    // a2 a3 b3 a4 b4 c4
inline constexpr BitBoard white_kingside_battlefield(0x000000f0f0f0f0f0ULL);  // e-h, ranks 1-5
inline constexpr BitBoard black_kingside_battlefield(0xf0f0f0f0f0000000ULL);  // e-h, ranks 4-8
inline constexpr BitBoard white_queenside_battlefield(0x0000000f0f0f0f0fULL); // a-d, ranks 1-5
inline constexpr BitBoard black_queenside_battlefield(0x0f0f0f0f0f000000ULL); // a-d, ranks 4-8
inline constexpr BitBoard white_centre_battlefield(0x0000003c3c3c3c3cULL);    // c-f, ranks 1-5
inline constexpr BitBoard black_centre_battlefield(0x3c3c3c3c3c000000ULL);    // c-f, ranks 4-8
inline constexpr BitBoard white_space(0x000000003c3c3c3cULL);                 // c-f, ranks 1-4
inline constexpr BitBoard black_space(0x3c3c3c3c00000000ULL);                 // c-f, ranks 5-8
