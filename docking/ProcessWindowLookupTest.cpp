/*
 * Tests the window lookup that reads only the names of window owners, using a FakeWindowSystem
 * that serves a set list of windows and counts enumerations. The fixture starts three helper
 * children with set comm names and shares one collected list and one ProcessNameReader across
 * calls. Later lookups in a test therefore see what earlier ones remembered. The tests cover the
 * empty query, the copy out of the collected list, owner order and omission, agreement with a
 * match over every process, and when names are read again.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "docking/FakeWindowSystem.h"
#include "docking/ProcessWindowLookup.h"
#include "docking/RenamedSelf.h"
#include "docking/WindowMatching.h"
#include "testing/NamedChildProcess.h"

namespace melvora {
namespace {

using testing::NamedChildProcess;
using testing::RenamedSelf;
using Window = FakeWindowSystem::Window;

class ProcessWindowLookupTest : public ::testing::Test {
protected:
    Window WindowOf(WindowHandle handle, uint32_t processId, Text className = {}, Text title = {},
                    bool visible = true) const {
        return {.entry = {.handle = handle,
                          .processId = processId,
                          .className = std::move(className),
                          .title = std::move(title)},
                .visible = visible};
    }

    const NamedChildProcess m_client = NamedChildProcess::WithComm("KuGou.exe");
    const NamedChildProcess m_secondClient = NamedChildProcess::WithComm("kugou.EXE");
    const NamedChildProcess m_gone = NamedChildProcess::WithComm("gone");
    const uint32_t m_self = static_cast<uint32_t>(getpid());
    FakeWindowSystem m_windowSystem;
    std::vector<WindowEntry> m_collected;
    ProcessNameReader m_names;
};

TEST_F(ProcessWindowLookupTest, NothingSoughtIsZeroWithoutEnumerating) {
    m_windowSystem.SetWindows({WindowOf(0x100, m_client.Pid())});
    EXPECT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, "", "", ""), kNoWindowSought);
    // The empty query returns before ListWindows is reached, so the fake is never enumerated.
    EXPECT_EQ(m_windowSystem.EnumerationCount(), 0);
}

TEST_F(ProcessWindowLookupTest, ListWindowsReplacesTheListAndEmptiesTheCollectedOne) {
    m_windowSystem.SetWindows(
        {WindowOf(0x100, 1), WindowOf(0x200, 2, "", "", false), WindowOf(0x300, 3)});
    // The stale entry shows that windows is replaced, not appended to.
    std::vector<WindowEntry> windows{{.handle = 0x999}};

    EXPECT_EQ(ListWindows(m_windowSystem, m_collected, windows), 2);

    ASSERT_EQ(windows.size(), 2U);
    EXPECT_EQ(windows[0].handle, 0x100U);
    EXPECT_EQ(windows[1].handle, 0x300U);
    EXPECT_TRUE(m_collected.empty());
}

TEST_F(ProcessWindowLookupTest, OwnersComeOnceEachInWindowOrderAndGoneOnesAreLeftOut) {
    // The client owns two windows, one window gives id 0 and one an id with no process, so only
    // the client and this process should come out, each once, client first.
    const std::vector<WindowEntry> windows{
        {.handle = 1, .processId = m_client.Pid()}, {.handle = 2, .processId = 0},
        {.handle = 3, .processId = m_self},         {.handle = 4, .processId = m_client.Pid()},
        {.handle = 5, .processId = 999999999},
    };

    const std::vector<ProcessEntry> processes = ProcessesOwning(windows, m_names);

    ASSERT_EQ(processes.size(), 2U);
    EXPECT_EQ(processes[0].processId, m_client.Pid());
    EXPECT_EQ(processes[0].exeName, Text("KuGou.exe"));
    EXPECT_EQ(processes[1].processId, m_self);
    // This process's name is compared with the plain ExeNameOf rather than a literal, since its
    // comm depends on how the test binary was started.
    EXPECT_EQ(processes[1].exeName, ExeNameOf(m_self));
}

// Reading only the windows' owners must give what a walk over every process gives.
TEST_F(ProcessWindowLookupTest, AgreesWithAMatchOverEveryRunningProcess) {
    // Covers an owner of 0, a free id, a second client whose comm differs only in letter case, a
    // hidden window of the first client, and a window owned by id 1.
    const std::vector<Window> windows{
        WindowOf(0x100, m_self, "Self", "the test"),
        WindowOf(0x200, 0, "KuGou", "KuGou.exe"),
        WindowOf(0x300, 999999999, "Gone", "gone"),
        WindowOf(0x400, m_secondClient.Pid(), "KuGou", "Lyrics"),
        WindowOf(0x500, m_client.Pid(), "KuGou", "KuGou Music", false),
        WindowOf(0x600, m_client.Pid(), "KuGou", "KuGou Music"),
        WindowOf(0x700, 1, "Init", "init"),
    };
    m_windowSystem.SetWindows(windows);
    // The reference: every running process from the full /proc walk, matched by MatchProcessWindow
    // against the same visible windows.
    std::vector<ProcessEntry> everyProcess;
    ListProcesses(everyProcess);
    std::vector<WindowEntry> visible;
    for (const Window& window : windows) {
        if (window.visible) {
            visible.push_back(window.entry);
        }
    }

    struct Query {
        Text processName, className, title;
    };
    // Queries mix a process name alone, in other letter case, with a title added, no process name
    // at all, and process and class taken from different windows.
    const std::vector<Query> queries{
        {"KuGou.exe", "", ""}, {"KUGOU.EXE", "", ""},      {ExeNameOf(m_self), "", ""},
        {"gone", "", ""},      {"KuGou.exe", "", "Music"}, {"", "KuGou", ""},
        {"", "", "'init'"},    {"KuGou.exe", "Self", ""},  {ExeNameOf(1), "Init", ""},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(query.processName.str() + "/" + query.className.str() + "/" +
                     query.title.str());
        EXPECT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, query.processName,
                                    query.className, query.title),
                  MatchProcessWindow(everyProcess, visible, query.processName, query.className,
                                     query.title));
    }
    // 0x400 is the first visible window whose owner's name matches, though the second client's
    // comm differs from the query in letter case.
    EXPECT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, "KuGou.exe"), 0x400U);
}

// Nothing announces a renamed process: its name is read again only for a new window of it (or
// when all are read again), so a lookup in which no window is new reads nothing.
TEST_F(ProcessWindowLookupTest, ReadsTheNamesOfTheOwnersOfNewWindowsOnly) {
    RenamedSelf self;
    self.Rename("First.exe");
    m_windowSystem.SetWindows({WindowOf(0x100, m_self), WindowOf(0x200, m_client.Pid())});
    // The first lookup sees both windows as new, reads both owners' names and remembers them with
    // the windows.
    ASSERT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, "First.exe"), 0x100U);

    self.Rename("Second.exe");
    EXPECT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, "Second.exe"), kNoWindowFound)
        << "the same windows: the name as it was read";

    // 0x300 is new and owned by this process, so its name is read afresh; the older window 0x100
    // still comes first in the match.
    m_windowSystem.SetWindows(
        {WindowOf(0x100, m_self), WindowOf(0x200, m_client.Pid()), WindowOf(0x300, m_self)});
    EXPECT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, "Second.exe"), 0x100U)
        << "a new window of the process: read afresh";

    self.Rename("Third.exe");
    // The rename is seen only through RereadNames, which reports the change; the lookups after it
    // find no window new and use the reread names.
    EXPECT_TRUE(m_names.RereadNames());
    EXPECT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, "Third.exe"), 0x100U);
    // The client's remembered name carries through all of this, since its window stayed in every
    // list and KeepOnly kept it each time.
    EXPECT_EQ(FindProcessWindow(m_windowSystem, m_collected, m_names, "KuGou.exe"), 0x200U);
}

}  // namespace
}  // namespace melvora
