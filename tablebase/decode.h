// Block decoding: scheme setting, dispatch, Huffman, run-length, copy and the library calls.
#ifndef GTB_DECODE_H
#define GTB_DECODE_H

#include <cstddef>
#include <cstdint>

enum { GTB_BLOCK_BUFFER = 65536, GTB_RLE_ESCAPE = 253, GTB_HUFFMAN_MAX_NODES = 512 };

// Results of gtb_lzma86_decode.
enum {
    GTB_SZ_OK               = 0,
    GTB_SZ_ERROR_DATA       = 1,
    GTB_SZ_ERROR_MEM        = 2,
    GTB_SZ_ERROR_INPUT_EOF  = 6,
    GTB_SZ_ERROR_OUTPUT_EOF = 7
};
enum { GTB_LZMA86_HEADER = 14 };

// Sets the scheme for file names and for decoding; both are 4 at program start.
void gtb_set_scheme(int scheme);
int gtb_get_scheme();

// Decodes one block of count bytes in the decoding scheme into out (GTB_BLOCK_BUFFER bytes);
// 1 only when the decoder succeeds and yields exactly n bytes.
int gtb_decode_block(size_t count, const uint8_t* in, size_t n, uint8_t* out, size_t* out_len);

// The prober's own formats; 1 success, 0 failure, out_len the bytes written.
int gtb_huffman_decode(const uint8_t* in, size_t count, uint8_t* out, size_t capacity,
                       size_t* out_len);
int gtb_rle_decode(const uint8_t* in, size_t count, uint8_t* out, size_t n, size_t* out_len);
int gtb_copy_decode(const uint8_t* in, size_t count, uint8_t* out, size_t* out_len);

// Lzma86 layout: filter byte (0 none, 1 x86), 5 LZMA property bytes, 8-byte little-endian
// unpacked size, LZMA data. dest_len: capacity in, bytes decoded out; src_len: input size in,
// bytes used out. Returns GTB_SZ_OK or an error code.
int gtb_lzma86_decode(uint8_t* dest, size_t* dest_len, const uint8_t* src, size_t* src_len);

#endif
