/*
 * Runs the /proc process walk and the exe-name rule against real processes: this test process and
 * helper children started with a chosen comm or argv[0]. ListProcesses must replace a pre-filled
 * vector, report its size, fill parent ids, and read module paths only when asked. ExeNameOf must
 * take a short comm as it is, and otherwise take the last element of argv[0], split at either kind
 * of path separator.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "docking/ProcessList.h"
#include "testing/NamedChildProcess.h"

namespace melvora {
namespace {

using ChildProcess = testing::NamedChildProcess;

TEST(ProcessList, ListsThisProcessWithItsParentAndNeverProcessZero) {
    // The vector starts with an entry that no listing can produce, so finding it afterwards would
    // show the list was appended to rather than replaced.
    std::vector<ProcessEntry> processes{{.processId = 999999999, .exeName = "stale"}};
    const int32_t count = ListProcesses(processes);
    EXPECT_EQ(count, static_cast<int32_t>(processes.size()));
    const auto self = std::find_if(processes.begin(), processes.end(), [](const ProcessEntry& p) {
        return p.processId == static_cast<uint32_t>(getpid());
    });
    ASSERT_NE(self, processes.end());
    EXPECT_EQ(self->parentProcessId, static_cast<uint32_t>(getppid()));
    EXPECT_FALSE(self->exeName.empty());
    // The default call skips module paths, so even this process, whose exe link can be read, gets
    // an empty one.
    EXPECT_TRUE(self->modulePath.empty());
    EXPECT_TRUE(std::none_of(processes.begin(), processes.end(), [](const ProcessEntry& p) {
        return p.processId == 0 || p.processId == 999999999;
    }));
}

TEST(ProcessList, ModulePathsOnlyWhenAskedFor) {
    std::vector<ProcessEntry> processes;
    ListProcesses(processes, true);
    const auto self = std::find_if(processes.begin(), processes.end(), [](const ProcessEntry& p) {
        return p.processId == static_cast<uint32_t>(getpid());
    });
    ASSERT_NE(self, processes.end());
    EXPECT_EQ(self->modulePath, ModulePathOf(static_cast<uint32_t>(getpid())));
    EXPECT_FALSE(self->modulePath.empty());
}

TEST(ProcessList, ShortCommIsTheName) {
    const auto child = ChildProcess::WithComm("KuGou.exe");
    EXPECT_EQ(ExeNameOf(child.Pid()), Text("KuGou.exe"));
}

TEST(ProcessList, CommCutToFifteenBytesFallsBackToArgv0) {
    // This comm is longer than the 15 bytes the kernel keeps, so it arrives with exactly
    // kCommLength bytes and ExeNameFrom takes argv[0]'s last path element instead.
    const auto child = ChildProcess::WithComm("a-name-longer-than-fifteen-bytes");
    // The child runs the helper program, started by its full path.
    const std::string argv0BaseName =
        std::filesystem::path(ChildProcess::ProgramPath()).filename().string();
    ASSERT_GT(argv0BaseName.size(), 0U);
    EXPECT_EQ(ExeNameOf(child.Pid()), Text(argv0BaseName));
}

TEST(ProcessList, WindowsPathInArgv0NamesTheExe) {
    // argv[0] ends in .exe, so ExeNameFrom takes what follows the last backslash, even though the
    // path holds blanks.
    const auto child = ChildProcess::SleepingAs(R"(C:\Program Files\KuGou\KuGou.exe)");
    EXPECT_EQ(ExeNameOf(child.Pid()), Text("KuGou.exe"));
}

TEST(ProcessList, UnixPathInArgv0EndingInExe) {
    const auto child = ChildProcess::SleepingAs("/opt/wine/drive_c/KuGou.exe");
    EXPECT_EQ(ExeNameOf(child.Pid()), Text("KuGou.exe"));
}

TEST(ProcessList, GoneProcessHasNoName) {
    EXPECT_EQ(ExeNameOf(999999999), Text());
    EXPECT_EQ(ModulePathOf(999999999), Text());
}

}  // namespace
}  // namespace melvora
