// Bitbase loader against stand-ins of the outside library, copied into a working directory
// of the test's own as "egbbso.so".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bitbases.h"
#include "engine_state.h"
#include "search.h"
#include "settings.h"
#include "tolvane_test_support.h"

namespace {

// Copies the bytes through the stream buffer and truncates any earlier file at the destination.
void copy_file(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// Lines of the stand-in's call log in the working directory.
std::vector<std::string> call_log() {
    // The log is read from the working directory. A missing file gives an empty vector, which the
    // tests take to mean the library was not called.
    std::vector<std::string> lines;
    std::ifstream in("egbb_calls.log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// What egbb_load printed.
std::string load() {
    // An empty result means egbb_load printed nothing.
    testing::internal::CaptureStdout();
    egbb_load();
    return testing::internal::GetCapturedStdout();
}

// Each test works inside fresh temporary directories, so egbbso.so and egbb_calls.log are only
// what that test wrote there. SetUp gives every test the path "/bitbases/here/", a 16 MB cache,
// load type 1 and 4 men.
class Bitbases : public testing::Test {
  protected:
    std::string old_cwd;
    std::string dir;
    std::vector<std::string> made; // directories to remove afterwards

    // Makes a fresh directory (of exactly length characters when length is given) and
    // enters it.
    void enter_new_directory(size_t length = 0) {
        // mkdtemp fills the trailing XXXXXX in place through &base[0] and returns null on failure.
        // A failed ASSERT here returns only from this helper, not from the test.
        std::string base = testing::TempDir() + "tolvane_egbb_XXXXXX";
        ASSERT_NE(mkdtemp(&base[0]), nullptr);
        dir = base;
        made.push_back(base);
        // With a length, a subdirectory of 'd's is added so the full path has exactly that many
        // characters. For example, a 40-character base and length 90 get "/" plus 49 'd's. The
        // ASSERT_LT guarantees at least two of them.
        if (length) {
            ASSERT_LT(dir.size() + 2, length);
            dir += "/" + std::string(length - dir.size() - 1, 'd');
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        }
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void SetUp() override {
        prepare_engine();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_cwd = cwd;
        std::snprintf(engine_settings.egbb_path, sizeof engine_settings.egbb_path, "%s",
                      "/bitbases/here/");
        engine_settings.egbb_cache_size = 16;
        engine_settings.egbb_load_type  = 1;
        engine_settings.egbb_men        = 4;
        enter_new_directory();
    }
    // The library is unloaded before leaving and deleting the directories it came from. The
    // error_code overload of remove_all reports failure without throwing.
    void TearDown() override {
        egbb_unload();
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        for (const std::string& d : made) {
            std::error_code ignored;
            std::filesystem::remove_all(d, ignored);
        }
    }
};

} // namespace

TEST_F(Bitbases, LoadingTheLibrary) {
    enum file_kind { none, text, no_probe, good };
    struct load_case {
        const char* name;
        file_kind file;
        size_t directory_length; // 0: any
        int cache_mb;
        int load_type;
        const char* message;
        int loaded;
        const char* logged; // the load call, or "" when it was not made
    };
    // The cache goes to the library in bytes. 16 MB gives 16 << 20 = 16777216, 4096 MB is cut to
    // 2047 << 20 = 2146435072, which fits an int, and -5 becomes 0. Only a missing file or a
    // non-library prints the failure line; a library lacking the probe function stays unloaded
    // without a message.
    const load_case cases[] = {
        {"no file", none, 0, 16, 1, "EgbbProbe not Loaded!\n", 0, ""},
        {"not a library", text, 0, 16, 1, "EgbbProbe not Loaded!\n", 0, ""},
        {"no probe function", no_probe, 0, 16, 1, "", 0, ""},
        {"good", good, 0, 16, 1, "", 1, "load /bitbases/here/ 16777216 1"},
        {"load type passed", good, 0, 32, 3, "", 1, "load /bitbases/here/ 33554432 3"},
        {"90-character directory", good, 90, 16, 2, "", 1, "load /bitbases/here/ 16777216 2"},
        {"cache beyond int", good, 0, 4096, 1, "", 1, "load /bitbases/here/ 2146435072 1"},
        {"negative cache", good, 0, -5, 1, "", 1, "load /bitbases/here/ 0 1"},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's first working directory and then enters a new one,
        // so files left by earlier cases are not picked up.
        ASSERT_EQ(chdir(old_cwd.c_str()), 0);
        enter_new_directory(c.directory_length);
        // Confirms the working directory really has the requested length, 90 characters in the one
        // case that asks.
        if (c.directory_length) {
            char cwd[4096];
            ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
            ASSERT_EQ(std::string(cwd).size(), c.directory_length);
        }
        if (c.file == text) write_text("egbbso.so", "not a shared library\n");
        if (c.file == no_probe) copy_file(STANDIN_NOPROBE_LIBRARY, "egbbso.so");
        if (c.file == good) copy_file(STANDIN_LIBRARY, "egbbso.so");
        engine_settings.egbb_cache_size = c.cache_mb;
        engine_settings.egbb_load_type  = c.load_type;
        EXPECT_EQ(load(), c.message);
        EXPECT_EQ(egbb_loaded, c.loaded);
        EXPECT_EQ(egbb_handle != nullptr, c.loaded == 1);
        EXPECT_EQ(egbb_probe_fn != nullptr, c.loaded == 1);
        std::vector<std::string> log = call_log();
        // An empty logged string means the load call must never have reached the library.
        if (*c.logged)
            EXPECT_EQ(log, std::vector<std::string>{c.logged});
        else
            EXPECT_TRUE(log.empty());
        // Every case unloads, and egbb_loaded must be 0 before the next case loads again.
        egbb_unload();
        EXPECT_EQ(egbb_loaded, 0);
    }
}

TEST_F(Bitbases, ProbeArguments) {
    copy_file(STANDIN_LIBRARY, "egbbso.so");
    ASSERT_EQ(load(), "");
    struct probe_case {
        const char* fen;
        const char* logged;
        int known;
        int score;
    };
    // Squares count a1 = 0, so e4 is 4 + 8 * 3 = 28 and e3 is 20; without an en-passant square the
    // last entry is 0. The first field is 1 when Black is to move, and the KQK score changes sign
    // with it, 9990 against -9990.
    const probe_case cases[] = {
        // Board order a8 .. h1, squares with a1 = 0, the en-passant square after the last man.
        {"8/8/8/8/4Pp2/8/8/K6k b - e3", "probe 1 pieces 6 12 1 7 0 squares 28 29 0 7 20", 0, 0},
        {"8/8/8/8/4Pp2/8/8/K6k b - -", "probe 1 pieces 6 12 1 7 0 squares 28 29 0 7 0", 0, 0},
        {"k7/8/8/8/8/8/8/1Q5K w - -", "probe 0 pieces 7 2 1 0 squares 56 1 7 0", 1, 9990},
        {"k7/8/8/8/8/8/8/1Q5K b - -", "probe 1 pieces 7 2 1 0 squares 56 1 7 0", 1, -9990},
        {"4k3/3qrbnp/8/8/8/8/8/4K3 w - -",
         "probe 0 pieces 7 8 9 10 11 12 1 0 squares 60 51 52 53 54 55 4 0", 0, 0},
        {"4k3/7p/8/8/8/8/QNBRP3/4K3 w - -",
         "probe 0 pieces 7 12 2 5 4 3 6 1 0 squares 60 55 8 9 10 11 12 4 0", 0, 0},
        // Nine men do not fit the lists: no call.
        {"4k3/7p/8/8/8/8/QNBRP1P1/4K3 w - -", "", 0, 0},
    };
    for (const probe_case& c : cases) {
        SCOPED_TRACE(c.fen);
        must_load(c.fen);
        // The log is deleted before each probe so only that probe's call is read.
        std::remove("egbb_calls.log");
        // 12345 marks an untouched score; it is compared only when the probe reports a known
        // result.
        int score = 12345;
        EXPECT_EQ(egbb_probe(&score), c.known);
        if (c.known) {
            EXPECT_EQ(score, c.score);
        }
        std::vector<std::string> log = call_log();
        if (*c.logged)
            EXPECT_EQ(log, std::vector<std::string>{c.logged});
        else
            EXPECT_TRUE(log.empty());
    }
}

TEST_F(Bitbases, SearchScoresFromTheLibrary) {
    copy_file(STANDIN_LIBRARY, "egbbso.so");
    ASSERT_EQ(load(), "");
    struct search_case {
        const char* fen;
        int men;   // egbb_men setting
        int depth; // half plies
        int ply;
        int fifty; // fifty_counter
        int probed;
        int known;
        int score;
    };
    // Iteration 9: from ply 6 on, or with a fifty-move counter of 0.
    const search_case cases[] = {
        {"k7/8/8/8/8/8/8/1Q5K w - -", 4, 2, 3, 0, 1, 1, 9999 - 3 - 3}, // wins count from here
        {"k7/8/8/8/8/8/8/1Q5K b - -", 4, 2, 3, 0, 1, 1, -(9999 - 3 - 3)},
        {"k7/8/8/8/8/8/8/1R5K w - -", 4, 2, 3, 0, 1, 1, 7500 - 40 * 3},
        {"k7/8/8/8/8/8/8/1r5K w - -", 4, 2, 3, 0, 1, 1, -7500 + 40 * 3},
        {"k7/8/8/8/8/8/8/7K w - -", 4, 2, 3, 0, 1, 1, 0},
        {"k7/8/8/8/8/8/8/1Q5K w - -", 2, 2, 3, 0, 0, 0, 0},     // more men than probed for
        {"k7/8/8/8/8/8/8/1Q5K w - -", 40, 2, 3, 0, 1, 1, 9993}, // a large setting still probes
        {"k7/8/8/8/8/8/8/1Q5K w - -", 4, 2, 3, 5, 0, 0, 0},     // too near the root
        {"k7/8/8/8/8/8/8/1Q5K w - -", 4, 2, 6, 5, 1, 1, 9999 - 6 - 6},
        {"k7/8/8/8/8/8/PPP5/7K w - -", 5, 8, 3, 0, 0, 0, 0}, // five men only deeper than 9
        {"k7/8/8/8/8/8/PPP5/7K w - -", 5, 10, 3, 0, 1, 0, 0},
    };
    // With iteration 9, the KQK win at ply 3 must score 9999 - 3 - 3 = 9993, and at ply 6 9999 - 6
    // - 6 = 9987. The rook ending must score 7500 - 40 * 3 = 7380. A men setting of 40 still
    // probes, and egbb_men_limit then reports 8.
    iteration_depth = 9;
    for (const search_case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " ply " + std::to_string(c.ply));
        must_load(c.fen);
        std::remove("egbb_calls.log");
        engine_settings.egbb_men = c.men;
        search_ply               = c.ply;
        fifty_counter            = c.fifty;
        int score                = 12345;
        EXPECT_EQ(egbb_search_probe(c.depth, &score), c.known);
        if (c.known) {
            EXPECT_EQ(score, c.score);
        }
        // The number of log lines shows whether the library was asked, apart from whether it knew
        // the result: the five-man case at depth 10 logs one call yet returns 0.
        EXPECT_EQ(call_log().size(), size_t(c.probed));
        // search_ply goes back to 0 so the next case and later tests start at the root.
        search_ply = 0;
    }
    engine_settings.egbb_men = 40;
    EXPECT_EQ(egbb_men_limit(), 8);
}

// After a good load, replacing egbbso.so with text and loading again must print the failure and
// clear the loaded flag, handle and probe function. egbb_unload then has nothing to report, and a
// probe answers 0.
TEST_F(Bitbases, FailedReloadLeavesNothingToRelease) {
    copy_file(STANDIN_LIBRARY, "egbbso.so");
    ASSERT_EQ(load(), "");
    ASSERT_EQ(egbb_loaded, 1);
    std::remove("egbbso.so");
    write_text("egbbso.so", "broken\n");
    EXPECT_EQ(load(), "EgbbProbe not Loaded!\n");
    EXPECT_EQ(egbb_loaded, 0);
    EXPECT_EQ(egbb_handle, nullptr);
    EXPECT_EQ(egbb_probe_fn, nullptr);
    testing::internal::CaptureStdout();
    egbb_unload();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    int score;
    must_load("k7/8/8/8/8/8/8/1Q5K w - -");
    EXPECT_EQ(egbb_probe(&score), 0);
}
