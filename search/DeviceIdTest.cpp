#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "search/DeviceId.h"
#include "testing/CaseName.h"
#include "testing/DownloadReplies.h"

namespace melvora {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::ScratchFolder;
using testing::WriteWholeFile;

bool IsLowerHexId(const std::string& id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

TEST(DeviceId, IsMadeOnceAndKept) {
    const ScratchFolder scratch;
    const fs::path folder = scratch.Path() / "config" / "melvora";
    const std::string first = LoadOrMakeDeviceId(folder);
    EXPECT_TRUE(IsLowerHexId(first)) << first;
    EXPECT_EQ(ReadWholeFile(folder / "device-id"), first);
    EXPECT_EQ(LoadOrMakeDeviceId(folder), first);
    // Only the id is left: the temporary file was renamed into place.
    EXPECT_EQ(testing::FolderListing(folder), "device-id\n");
}

TEST(DeviceId, AnIdWrittenByHandIsTakenAsItIs) {
    const ScratchFolder scratch;
    WriteWholeFile(scratch.Path() / "device-id", "0123456789ABCDEF0123456789abcdef\n");
    EXPECT_EQ(LoadOrMakeDeviceId(scratch.Path()), "0123456789ABCDEF0123456789abcdef");
}

struct CorruptCase {
    const char* name;
    std::string content;
};
using testing::PrintTo;

class CorruptDeviceId : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptDeviceId, IsReplacedByAFreshOne) {
    const ScratchFolder scratch;
    WriteWholeFile(scratch.Path() / "device-id", GetParam().content);
    const std::string id = LoadOrMakeDeviceId(scratch.Path());
    EXPECT_TRUE(IsLowerHexId(id)) << id;
    EXPECT_EQ(ReadWholeFile(scratch.Path() / "device-id"), id);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CorruptDeviceId,
    ::testing::Values(CorruptCase{"empty", ""}, CorruptCase{"oneDigitShort", std::string(31, 'a')},
                      CorruptCase{"oneDigitLong", std::string(33, 'a')},
                      CorruptCase{"notHex", std::string(31, 'a') + "g"},
                      CorruptCase{"blankInside", std::string(16, 'a') + " " + std::string(15, 'a')},
                      CorruptCase{"twoLineEnds", std::string(32, 'a') + "\n\n"},
                      CorruptCase{"nulInside", std::string(16, 'a') + std::string(1, '\0') +
                                                   std::string(15, 'a')},
                      CorruptCase{"huge", std::string(1 << 20, 'a')}),
    testing::CaseName());

TEST(DeviceId, AFolderThatCannotBeWrittenGivesAFreshIdEveryTime) {
    const ScratchFolder scratch;
    // A plain file where a folder should be stops even a root user.
    WriteWholeFile(scratch.Path() / "blocker", "x");
    const fs::path folder = scratch.Path() / "blocker" / "melvora";
    const std::string first = LoadOrMakeDeviceId(folder);
    const std::string second = LoadOrMakeDeviceId(folder);
    EXPECT_TRUE(IsLowerHexId(first)) << first;
    EXPECT_TRUE(IsLowerHexId(second)) << second;
    EXPECT_NE(first, second);
}

TEST(DeviceId, ARelativeOrEmptyFolderIsNeverWritten) {
    const ScratchFolder scratch;
    const fs::path before = fs::current_path();
    fs::current_path(scratch.Path());
    const std::string relative = LoadOrMakeDeviceId("melvora");
    const std::string empty = LoadOrMakeDeviceId({});
    fs::current_path(before);
    EXPECT_TRUE(IsLowerHexId(relative)) << relative;
    EXPECT_TRUE(IsLowerHexId(empty)) << empty;
    EXPECT_NE(relative, empty);
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
}

// Sets an environment variable (or unsets it, for nullopt) and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        Set(value);
    }
    ~ScopedVariable() { Set(m_old); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

struct ConfigFolderCase {
    const char* name;
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
    std::string expected;
};

class ConfigFolderCases : public ::testing::TestWithParam<ConfigFolderCase> {};

TEST_P(ConfigFolderCases, FollowsTheXdgRules) {
    const ScopedVariable xdg("XDG_CONFIG_HOME", GetParam().xdgConfigHome);
    const ScopedVariable home("HOME", GetParam().home);
    EXPECT_EQ(ConfigFolder(), fs::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigFolderCases,
    ::testing::Values(ConfigFolderCase{"xdgWins", "/x/conf", "/home/u", "/x/conf/melvora"},
                      ConfigFolderCase{"xdgUnset", std::nullopt, "/home/u",
                                       "/home/u/.config/melvora"},
                      ConfigFolderCase{"xdgEmpty", "", "/home/u", "/home/u/.config/melvora"},
                      // The XDG rules say a relative path there is invalid and to be ignored.
                      ConfigFolderCase{"xdgRelative", "conf", "/home/u", "/home/u/.config/melvora"},
                      ConfigFolderCase{"neither", std::nullopt, std::nullopt, ""},
                      ConfigFolderCase{"relativeHome", std::nullopt, "home", ""}),
    testing::CaseName());

}  // namespace
}  // namespace melvora
