// Endgame lookup, file names, directory search order and the pool of open files.
#include "catalogue.h"
#include "decode.h"
#include "gtb.h"
#include "table_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Sets up the pool over a directory list without starting the prober.
struct pool_fixture : ::testing::Test {
    // dirs owns the strings, list holds pointers into them plus a null end, and gtb_path_list
    // points at list.data(), so both vectors must outlive pool use; TearDown clears the globals.
    std::vector<std::string> dirs;
    std::vector<char*> list;
    // Frees the old pool first, which closes its files, so each call starts with no open tables.
    // The ASSERT leaves only this helper.
    void use(const std::vector<std::string>& d, int slots = 4) {
        gtb_pool_free();
        dirs = d;
        list.clear();
        for (auto& s : dirs) list.push_back(&s[0]);
        list.push_back(nullptr);
        gtb_path_list  = list.data();
        gtb_path_count = (int)dirs.size();
        gtb_open_slots = slots;
        ASSERT_TRUE(gtb_pool_init());
    }
    void SetUp() override {
        gtb_catalogue_init();
        gtb_set_scheme(4);
        // next_path is reset so the directory search of each test begins at the first directory.
        for (auto& e : gtb_endgames) e.next_path = 0;
    }
    void TearDown() override {
        gtb_pool_free();
        gtb_path_list  = nullptr;
        gtb_path_count = 0;
    }
    // First byte of the endgame's open file, telling which copy was opened.
    static int marker(int id) {
        // -1 when the endgame has no open file or the rewind fails; fgetc gives EOF on an empty
        // file.
        FILE* f = gtb_endgames[id].file;
        if (!f || fseek(f, 0, SEEK_SET) != 0) return -1;
        return fgetc(f);
    }
};

std::string make_dir(const std::string& name) {
    std::string d = "catalogue_" + name;
    make_directory(d);
    return d;
}

// A one-byte file under the scheme-4 name; its byte is what marker reads back.
void put_table(const std::string& dir, const std::string& endgame, int marker) {
    write_file(table_path(dir, endgame, 4), bytes(1, (uint8_t)marker));
}

} // namespace

// Piece lists end in 0; 6 is the king, 5 the queen and 1 the pawn, as the case comments name them.
TEST(Catalogue, FindsEndgamesByPieceCodes) {
    gtb_catalogue_init();
    struct {
        std::vector<uint8_t> white, black;
        int id; // -1 none
    } cases[] = {
        {{6, 5, 0}, {6, 0}, 0},                 // kqk
        {{6, 1, 0}, {6, 0}, 4},                 // kpk
        {{6, 0}, {6, 5, 0}, -1},                // kkq: only with colours swapped
        {{6, 1, 1, 1, 0}, {6, 0}, 144},         // kpppk
        {{6, 5, 1, 0}, {6, 1, 0}, 139},         // kqpkp
        {{6, 5, 5, 5, 0}, {6, 5, 0}, -1},       // six men
        {{6, 7, 0}, {6, 0}, -1},                // code outside 1..6
        {{6, 5, 5, 5, 5, 5, 5, 0}, {6, 0}, -1}, // long list
    };
    for (auto& c : cases) {
        // -7 is a value no case expects; id is checked only when an endgame is found.
        int id = -7;
        int ok = gtb_find_endgame(c.white.data(), c.black.data(), &id);
        EXPECT_EQ(ok, c.id >= 0);
        if (c.id >= 0) {
            EXPECT_EQ(id, c.id);
        }
    }
}

// A '/' is added only when the directory lacks one, an empty directory gives the bare name, and
// scheme 0 has no .cpN suffix.
TEST(Catalogue, FileNames) {
    char out[GTB_NAME_BUFFER];
    struct {
        const char* dir;
        int scheme;
        const char* name;
    } cases[] = {
        {"tb", 4, "tb/kqk.gtb.cp4"}, {"tb/", 4, "tb/kqk.gtb.cp4"}, {"", 4, "kqk.gtb.cp4"},
        {"/", 1, "/kqk.gtb.cp1"},    {"a/b", 0, "a/b/kqk.gtb"},    {"x", 9, "x/kqk.gtb.cp9"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(gtb_file_name(c.dir, "kqk", c.scheme, out, sizeof out));
        EXPECT_STREQ(out, c.name);
    }
    // BUFFER-8 characters plus the 12 of "/kqk.gtb.cp4" overflow the buffer; fits plus those 12
    // make BUFFER-1 characters, filling it with the terminator.
    std::string long_dir(GTB_NAME_BUFFER - 8, 'd');
    EXPECT_FALSE(gtb_file_name(long_dir.c_str(), "kqk", 4, out, sizeof out));
    std::string fits(GTB_NAME_BUFFER - 1 - strlen("/kqk.gtb.cp4"), 'd');
    EXPECT_TRUE(gtb_file_name(fits.c_str(), "kqk", 4, out, sizeof out));
}

// With 4 slots, ids 0-3 fill the pool. Opening 0 again does not refresh its age, so id 4 evicts 0
// and id 5 evicts 1, making the eviction order the order of opening.
TEST_F(pool_fixture, OldestFileIsClosedFirst) {
    std::string d = make_dir("fifo");
    for (int id = 0; id < 6; id++) put_table(d, gtb_endgames[id].name, id);
    use({d});
    for (int id = 0; id < 4; id++) ASSERT_NE(gtb_open_file(id), nullptr);
    ASSERT_NE(gtb_open_file(0), nullptr); // use the oldest again: its place does not change
    ASSERT_NE(gtb_open_file(4), nullptr);
    EXPECT_EQ(gtb_endgames[0].file, nullptr);
    for (int id = 1; id <= 4; id++) EXPECT_NE(gtb_endgames[id].file, nullptr);
    ASSERT_NE(gtb_open_file(5), nullptr);
    EXPECT_EQ(gtb_endgames[1].file, nullptr);
    EXPECT_EQ(marker(5), 5);
    EXPECT_EQ(gtb_opened[5], 1);
}

// Neither directory has the file, so the failed search must leave the rotation position as it was.
TEST_F(pool_fixture, MissingFileChangesNothing) {
    std::string d = make_dir("missing");
    use({d, d + "/none"});
    gtb_endgames[7].next_path = 1;
    EXPECT_EQ(gtb_open_file(7), nullptr);
    EXPECT_EQ(gtb_endgames[7].next_path, 1);
}

// kqk exists in both directories and ids 1-4 only in a. Each round opens four other tables, which
// evicts kqk, so the next open searches again from next_path and alternates A, B. The trailing '/'
// on b also checks name joining.
TEST_F(pool_fixture, SearchRotatesOverDirectories) {
    std::string a = make_dir("first"), b = make_dir("second");
    put_table(a, "kqk", 'A');
    put_table(b, "kqk", 'B');
    for (int id = 1; id <= 4; id++) put_table(a, gtb_endgames[id].name, id);
    use({a, b + "/"}, 4);
    const int order[] = {'A', 'B', 'A', 'B'};
    for (int want : order) {
        ASSERT_NE(gtb_open_file(0), nullptr);
        EXPECT_EQ(marker(0), want);
        for (int id = 1; id <= 4; id++) ASSERT_NE(gtb_open_file(id), nullptr);
        EXPECT_EQ(gtb_endgames[0].file, nullptr);
    }
}

TEST_F(pool_fixture, ShorterListAfterRestart) {
    std::string a = make_dir("short_a"), b = make_dir("short_b"), c = make_dir("short_c");
    put_table(c, "krk", 'C');
    put_table(a, "krk", 'A');
    use({a, b, c});
    // The search starts at c (index 2) and finds 'C'; next_path then becomes 3, one past the hit.
    gtb_endgames[1].next_path = 2;
    ASSERT_NE(gtb_open_file(1), nullptr);
    EXPECT_EQ(marker(1), 'C');
    EXPECT_EQ(gtb_endgames[1].next_path, 3);
    use({a}); // the file is closed; the list is shorter than next_path
    ASSERT_NE(gtb_open_file(1), nullptr);
    EXPECT_EQ(marker(1), 'A');
    // next_path 5 is past the one-entry list, and b holds no krk, so the search must fail without
    // reading outside the list.
    use({b}); // neither sweep may look past the list
    gtb_endgames[1].next_path = 5;
    EXPECT_EQ(gtb_open_file(1), nullptr);
}

TEST_F(pool_fixture, EmptyDirectoryNameIsTheWorkingDirectory) {
    std::string d = make_dir("cwd");
    put_table(d, "kbk", 'W');
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(d.c_str()), 0);
    use({""});
    FILE* f = gtb_open_file(2);
    // The directory is restored before any assertion can end the test; the file stays open, so
    // marker still works.
    ASSERT_EQ(chdir(old), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(marker(2), 'W');
}

TEST_F(pool_fixture, NameTooLongIsSkipped) {
    std::string d = make_dir("long");
    put_table(d, "knk", 'L');
    // A directory name as long as the buffer cannot form a file name, so the search moves on to d.
    std::string too_long(GTB_NAME_BUFFER, 'x');
    use({too_long, d});
    ASSERT_NE(gtb_open_file(3), nullptr);
    EXPECT_EQ(marker(3), 'L');
}

TEST(Paths, SplitAndAppend) {
    char** list = gtb_paths_new();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], nullptr);
    list = gtb_paths_append(list, "a;;b;");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0], "a");
    EXPECT_STREQ(list[1], "b");
    EXPECT_EQ(list[2], nullptr);
    // An empty text adds nothing; ";c" skips the empty piece and adds "c".
    list = gtb_paths_append(list, "");
    EXPECT_EQ(list[2], nullptr);
    list = gtb_paths_append(list, ";c");
    EXPECT_STREQ(list[2], "c");
    EXPECT_EQ(list[3], nullptr);
    EXPECT_EQ(gtb_paths_append(nullptr, "x"), nullptr);
    EXPECT_EQ(gtb_paths_free(list), nullptr);
    EXPECT_EQ(gtb_paths_free(nullptr), nullptr);
}
