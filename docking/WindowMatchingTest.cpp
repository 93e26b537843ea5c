/*
 * Table tests of MatchProcessWindow against one fixed process list and one fixed window list, each
 * case naming its search arguments and the handle it expects. The lists are built so that the
 * order of windows, the sharing of a process name and the quote anchoring each decide some case.
 * Two further tests pin the two sentinel values and the answer for empty lists.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "docking/WindowMatching.h"
#include "text/CodePage.h"

namespace melvora {
namespace {

using namespace literals;

// Two processes share "KuGou.exe" (ids 20 and 30), so a search by that name can be met through
// either of them.
const std::vector<ProcessEntry> kProcesses = {
    {.parentProcessId = 1, .processId = 10, .exeName = "bash"},
    {.parentProcessId = 1, .processId = 20, .exeName = "KuGou.exe"},
    {.parentProcessId = 1, .processId = 30, .exeName = "KuGou.exe"},
    {.parentProcessId = 1, .processId = 40, .exeName = "酷狗.exe"_gbk},
};

// List order decides ties: window 200 (owned by process 30) comes before 300 (process 20), so
// "KuGou.exe" finds 200. Window 500 has no process id and is found only by "'Music", since plain
// "Music" already matches "KuGou Music" in 200.
const std::vector<WindowEntry> kWindows = {
    {.handle = 100, .processId = 10, .className = "XTerm", .title = "bash"},
    {.handle = 200, .processId = 30, .className = "kugou.exe", .title = "KuGou Music"},
    {.handle = 300, .processId = 20, .className = "KuGou.exe", .title = "Lyrics"},
    {.handle = 400, .processId = 40, .className = "Wine", .title = "酷狗音乐"_gbk},
    {.handle = 500, .processId = 0, .className = "Popup", .title = "Music"},
};

struct MatchCase {
    const char* name;
    Text processName;
    Text className;
    Text title;
    WindowHandle expected;
};

// Lets gtest print a failing case by its name rather than dumping its bytes.
void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

class MatchCases : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchCases, PicksTheFirstQualifyingWindow) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchProcessWindow(kProcesses, kWindows, c.processName, c.className, c.title),
              c.expected);
}

// "Music'" gives 200 because "'KuGou Music'" ends with "Music'"; "'Lyric'" finds nothing because
// "'Lyrics'" does not contain it.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchCases,
    ::testing::Values(
        MatchCase{"nothing sought", "", "", "", kNoWindowSought},
        MatchCase{"first window of any process with the name", "KuGou.exe", "", "", 200},
        MatchCase{"process name folds ascii case", "kugou.EXE", "", "", 200},
        MatchCase{"Chinese process name compared exactly", "酷狗.exe"_gbk, "", "", 400},
        MatchCase{"no such process", "QQMusic.exe", "", "", kNoWindowFound},
        MatchCase{"class is exact", "", "KuGou.exe", "", 300},
        MatchCase{"class differing only in case", "", "KUGOU.EXE", "", kNoWindowFound},
        MatchCase{"title anywhere inside", "", "", "Music", 200},
        MatchCase{"leading quote ties to the start", "", "", "'Music", 500},
        MatchCase{"trailing quote ties to the end", "", "", "Music'", 200},
        MatchCase{"quotes on both sides: the whole title", "", "", "'Lyrics'", 300},
        MatchCase{"quoted title that is only a part", "", "", "'Lyric'", kNoWindowFound},
        MatchCase{"title is case sensitive", "", "", "music", kNoWindowFound},
        MatchCase{"Chinese title part", "", "", "音乐"_gbk, 400},
        MatchCase{"all tests together", "KuGou.exe", "KuGou.exe", "Lyrics", 300},
        MatchCase{"process and class that disagree", "bash", "KuGou.exe", "", kNoWindowFound}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in test names, so every other
        // character becomes '_', e.g. "nothing sought" turns into "nothing_sought".
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast to unsigned char keeps a byte above 0x7F from reaching std::isalnum as a
            // negative value, which it does not accept.
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

// The answers for "nothing sought" and "nothing found" are 0 and -1 as a 32-bit handle.
TEST(MatchProcessWindow, NothingSoughtAndNothingFoundAreZeroAndMinusOne) {
    EXPECT_EQ(kNoWindowSought, 0U);
    // Read as a signed 32-bit value, 0xFFFFFFFF is -1.
    EXPECT_EQ(static_cast<int32_t>(kNoWindowFound), -1);
}

TEST(MatchProcessWindow, EmptyListsFindNothing) {
    // With no processes, no window can pass the process-name test; with no windows, the loop finds
    // nothing either way.
    EXPECT_EQ(MatchProcessWindow({}, {}, "KuGou.exe", "", ""), kNoWindowFound);
    EXPECT_EQ(MatchProcessWindow(kProcesses, {}, "KuGou.exe", "", ""), kNoWindowFound);
}

}  // namespace
}  // namespace melvora
