// Book, Book_record and BKmove: the Polyglot-format opening book.
#include "book.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "files.h"

// A Move whose word is 0 gets this fixed nonzero code, so it is never read back as the 0 that
// means no move.
BKmove::BKmove(Move const& m) {
    if (m.word() == 0) {
        m_code = 0x1040;
        return;
    }
    // Kinds other than the four promotions leave bits 12-14 at 0, making the code just origin and
    // destination.
    unsigned promo = 0;
    switch (m.code()) {
    case promo_queen:
        promo = 4;
        break;
    case promo_rook:
        promo = 3;
        break;
    case promo_bishop:
        promo = 2;
        break;
    case promo_knight:
        promo = 1;
        break;
    default:
        break;
    }
    m_code = static_cast<uint16_t>((promo << 12) | (unsigned(m.from().id()) << 6) |
                                   unsigned(m.to().id()));
}

// Each setter clears only its own bit field and masks the new value to that width, so the other
// fields keep their bits.
void BKmove::set_from(Square s) {
    m_code = static_cast<uint16_t>((m_code & ~(63u << 6)) | ((unsigned(s.id()) & 63u) << 6));
}

void BKmove::set_to(Square s) {
    m_code = static_cast<uint16_t>((m_code & ~63u) | (unsigned(s.id()) & 63u));
}

void BKmove::set_code(char c) {
    m_code = static_cast<uint16_t>((m_code & ~(7u << 12)) | ((unsigned(c) & 7u) << 12));
}

Move BKmove::operator()(ChessPosition const& p) const {
    if (m_code == 0) return Move();
    // Promotion piece 1..4 (knight, bishop, rook, queen) -> move kind.
    static const move_t promotion_kind[4] = {promo_knight, promo_bishop, promo_rook, promo_queen};
    int c                                 = code();
    // Codes 1 to 4 pick the promotion kind at index c - 1; code 0 and codes 5 to 7 fall back to a
    // normal move.
    move_t kind                           = c >= 1 && c <= 4 ? promotion_kind[c - 1] : normal_move;
    Square f = from(), t = to();
    int piece = p.get_piece_id_from(f), target = p.get_piece_id_from(t);
    // A king moving onto a rook of its own colour is how the book writes castling; the position
    // then turns squares and kind into its Move.
    if ((piece == white_king && target == white_rook) ||
        (piece == black_king && target == black_rook))
        kind = castling;
    return p.convert_to_move(f, t, kind);
}

Book_record::Book_record() {
    std::memset(m_bytes, 0, sizeof m_bytes);
}

Book_record::Book_record(char const* bytes) {
    std::memcpy(m_bytes, bytes, sizeof m_bytes);
}

int Book_record::compare(Book_record const& o) const {
    // Only bytes 0-7 are compared; as they hold the key big-endian, byte order equals numeric key
    // order, so records sort by key alone.
    return std::memcmp(m_bytes, o.m_bytes, 8);
}

uint64_t Book_record::get(int at, int n) const {
    uint64_t v = 0;
    // Reads n bytes from at as a big-endian number: bytes 0x01, 0x02 give 0x0102.
    for (int i = 0; i < n; ++i) v = (v << 8) | m_bytes[at + i];
    return v;
}

void Book_record::set(int at, int n, uint64_t v) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) m_bytes[at + i] = static_cast<unsigned char>(v);
}

uint16_t Book_record::get_move() const {
    unsigned m     = static_cast<unsigned>(get(8, 2));
    unsigned promo = (m >> 12) & 7;
    unsigned code  = m & 0xFFF;
    // A promotion value of 5 to 7 is dropped: 0x5123 comes out as 0x0123.
    if (promo >= 1 && promo <= 4) code |= promo << 12;
    return static_cast<uint16_t>(code);
}

Book::Book() {
    m_timer.start();
}

Book::Book(std::string const& name) : m_name(name) {
    open();
    m_timer.start();
}

Book::~Book() {
    close();
}

void Book::open() {
    close();
    m_fd = open_regular_file(m_name, O_RDONLY);
    if (m_fd < 0) throw std::logic_error("Book::open() open " + m_name + " failed (1)");
    off_t end = lseek(m_fd, 0, SEEK_END);
    // The size is cut down to whole records, 100 bytes giving 96; a failed seek returns -1 and
    // leaves the size 0.
    m_size    = end > 0 ? static_cast<int64_t>(end) / 16 * 16 : 0;
}

void Book::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd   = -1;
    m_size = 0;
}

// Reads the record at a byte offset; false when the read fails.
bool Book::read(int64_t at, Book_record& r) {
    char buf[16];
    size_t done = 0;
    // Loops until all 16 bytes arrive: a short read continues at the next offset, EINTR retries,
    // and an error or end of file gives false.
    while (done < sizeof buf) {
        ssize_t n = pread(m_fd, buf + done, sizeof buf - done, off_t(at) + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    r = Book_record(buf);
    return true;
}

uint16_t Book::get_move(uint64_t key) {
    // The time since construction in nanoseconds, cut to 32 bits, serves as the random draw.
    uint64_t ns = m_timer.total_time().nanoseconds();
    return get_move(key, static_cast<uint32_t>(ns));
}

uint16_t Book::get_move(uint64_t key, uint32_t random) {
    if (m_fd < 0 || m_size < 16) return 0;
    // Bisection: lo always lies at or before the first record of the key.
    int64_t lo = 0, hi = m_size;
    while (hi - lo > 16) {
        // The midpoint rounded down to a record boundary, so lo and hi stay multiples of 16: lo 0
        // and hi 48 give 16.
        int64_t mid = (lo + hi) / 32 * 16;
        Book_record r;
        if (!read(mid, r)) return 0;
        // A smaller key moves lo up and anything else moves hi down, so no record of the key lies
        // before lo.
        if (r.get_key() < key)
            lo = mid;
        else
            hi = mid;
    }
    std::vector<Book_record> found;
    // The scan skips a smaller key at lo, gathers the run of equal keys and stops at the first
    // larger one; a failed read ends it with what was found.
    for (int64_t p = lo; p < m_size; p += 16) {
        Book_record r;
        if (!read(p, r)) break;
        if (r.get_key() == key)
            found.push_back(r);
        else if (r.get_key() > key)
            break;
    }
    uint32_t sum = 0;
    for (Book_record const& r : found) sum += r.get_weight();
    if (sum == 0) return 0; // no record, or every weight 0: nothing to offer
    // The first record whose running weight total passes the draw 0..sum-1, so every record is
    // chosen in proportion to its weight.
    uint32_t r = random % sum, total = 0;
    for (Book_record const& rec : found) {
        total += rec.get_weight();
        if (total > r) return rec.get_move();
    }
    return 0;
}
