/*
 * Tests ProcessNameReader against running processes: helper children with a chosen comm or
 * argv[0], this test process renamed through RenamedSelf, and ids the tests expect to be free. Its
 * names must equal those of the plain ExeNameOf, and one set of open files must serve repeated
 * reads and see renames. An ended process must lose its files and its name, KeepOnly must close
 * the rest, remembered names must change only on a read or RereadNames, and a window must count as
 * new unless it was remembered with the same owner.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "docking/ProcessList.h"
#include "docking/ProcessNameReader.h"
#include "docking/RenamedSelf.h"
#include "testing/NamedChildProcess.h"

namespace melvora {
namespace {

using testing::NamedChildProcess;
using testing::RenamedSelf;

TEST(ProcessNameReader, NamesProcessesAsAFreshLookAtProcDoes) {
    const auto kugou = NamedChildProcess::WithComm("KuGou.exe");
    const auto longName = NamedChildProcess::WithComm("a-name-longer-than-fifteen-bytes");
    const auto windowsPath = NamedChildProcess::SleepingAs(R"(C:\Program Files\KuGou\KuGou.exe)");
    const auto plain = NamedChildProcess::SleepingAs("/bin/sleep");
    ProcessNameReader reader;
    // Two rounds: the first opens each process's files and the second rereads them, and both must
    // agree with a fresh look at /proc.
    for (int round = 0; round < 2; ++round) {
        for (const uint32_t pid : {kugou.Pid(), longName.Pid(), windowsPath.Pid(), plain.Pid(),
                                   static_cast<uint32_t>(getpid()), 1U}) {
            EXPECT_EQ(reader.ExeNameOf(pid), ExeNameOf(pid)) << "process " << pid;
        }
    }
    EXPECT_EQ(reader.ExeNameOf(kugou.Pid()), Text("KuGou.exe"));
    EXPECT_EQ(reader.ExeNameOf(windowsPath.Pid()), Text("KuGou.exe"));
    // Six distinct ids, each found running, keep one entry each however often they are read.
    EXPECT_EQ(reader.OpenProcessCount(), 6U);
}

TEST(ProcessNameReader, SeesARenameBetweenReads) {
    RenamedSelf self;
    const auto pid = static_cast<uint32_t>(getpid());
    ProcessNameReader reader;
    self.Rename("First.exe");
    EXPECT_EQ(reader.ExeNameOf(pid), Text("First.exe"));
    self.Rename("KuGou.exe");
    EXPECT_EQ(reader.ExeNameOf(pid), Text("KuGou.exe"));
    // Still one entry: the rename is seen through the same open comm file, read again from offset
    // zero.
    EXPECT_EQ(reader.OpenProcessCount(), 1U) << "the same files were read again";
}

TEST(ProcessNameReader, AnEndedProcessHasNoNameAndItsFilesAreClosed) {
    auto child = std::make_optional(NamedChildProcess::WithComm("KuGou.exe"));
    const uint32_t pid = child->Pid();
    ProcessNameReader reader;
    ASSERT_EQ(reader.ExeNameOf(pid), Text("KuGou.exe"));

    // Resetting the optional ends the child, so the next read of its kept comm fails or comes back
    // empty.
    child.reset();

    EXPECT_EQ(reader.ExeNameOf(pid), Text());
    // The failed read dropped the entry and the fresh open found nothing, so no files stay open;
    // the free id likewise opens nothing.
    EXPECT_EQ(reader.OpenProcessCount(), 0U);
    EXPECT_EQ(reader.ExeNameOf(999999999), Text());
}

TEST(ProcessNameReader, KeepsOnlyTheProcessesStillAskedFor) {
    const auto first = NamedChildProcess::WithComm("one");
    const auto second = NamedChildProcess::WithComm("two");
    ProcessNameReader reader;
    reader.ExeNameOf(first.Pid());
    reader.ExeNameOf(second.Pid());
    ASSERT_EQ(reader.OpenProcessCount(), 2U);

    reader.KeepOnly({second.Pid()});

    EXPECT_EQ(reader.OpenProcessCount(), 1U);
    EXPECT_EQ(reader.ExeNameOf(second.Pid()), Text("two"));
    // The dropped id is simply opened again on its next read.
    EXPECT_EQ(reader.ExeNameOf(first.Pid()), Text("one"));
}

TEST(ProcessNameReader, RemembersNamesUntilTheyAreReadAgain) {
    RenamedSelf self;
    const auto pid = static_cast<uint32_t>(getpid());
    auto child = std::make_optional(NamedChildProcess::WithComm("KuGou.exe"));
    const uint32_t childPid = child->Pid();
    ProcessNameReader reader;
    self.Rename("First.exe");
    EXPECT_EQ(reader.RememberedExeNameOf(pid), Text("First.exe")) << "never asked: read";
    EXPECT_EQ(reader.RememberedExeNameOf(childPid), Text("KuGou.exe"));
    // The free id goes into m_missing; RereadNames reads it again, still finds no name, and so
    // reports no change.
    EXPECT_EQ(reader.RememberedExeNameOf(999999999), Text());
    EXPECT_FALSE(reader.RereadNames()) << "nothing changed";

    self.Rename("Second.exe");
    // A rename alone does not touch the remembered name; only a read changes it.
    EXPECT_EQ(reader.RememberedExeNameOf(pid), Text("First.exe"));
    EXPECT_EQ(reader.ExeNameOf(pid), Text("Second.exe")) << "a read always looks";
    self.Rename("Third.exe");
    EXPECT_EQ(reader.RememberedExeNameOf(pid), Text("Second.exe")) << "and is remembered";

    EXPECT_TRUE(reader.RereadNames()) << "renamed";
    EXPECT_EQ(reader.RememberedExeNameOf(pid), Text("Third.exe"));
    EXPECT_FALSE(reader.RereadNames());

    child.reset();
    EXPECT_EQ(reader.RememberedExeNameOf(childPid), Text("KuGou.exe"));
    // The child's kept comm now fails, so its entry is dropped and its id joins m_missing with an
    // empty name, which differs from the one remembered.
    EXPECT_TRUE(reader.RereadNames()) << "ended";
    EXPECT_EQ(reader.RememberedExeNameOf(childPid), Text());
    // Only this process stays open; the ended child and the free id sit in m_missing.
    EXPECT_EQ(reader.OpenProcessCount(), 1U);
}

TEST(ProcessNameReader, AWindowIsNewUntilRememberedWithTheSameProcess) {
    ProcessNameReader reader;
    const WindowEntry first{.handle = 0x100, .processId = 7};
    const WindowEntry second{.handle = 0x200, .processId = 8};
    EXPECT_TRUE(reader.IsNewWindow(first));
    reader.RememberWindows({second, first});
    EXPECT_FALSE(reader.IsNewWindow(first));
    EXPECT_FALSE(reader.IsNewWindow(second));
    // Same handle under another process id: pairs are compared whole.
    EXPECT_TRUE(reader.IsNewWindow({.handle = 0x100, .processId = 9})) << "another owner";
    reader.RememberWindows({second});
    // The second RememberWindows replaced the first list, so the window it left out is new again.
    EXPECT_TRUE(reader.IsNewWindow(first));
}

}  // namespace
}  // namespace melvora
