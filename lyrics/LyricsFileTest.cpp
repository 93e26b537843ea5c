/*
 * Exercises WriteLyricsFile in a fresh scratch folder per test. Each test checks the bytes written
 * and the names left in the folder afterwards. It also checks that files other than the .lrc and
 * its .tmp are never touched, including when opening or renaming fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lyrics/LyricsFile.h"
#include "testing/DownloadReplies.h"

namespace melvora {
namespace {

using testing::FolderListing;
using testing::ReadWholeFile;

const std::string kLyrics = "[ti:从前]\n[00:00.50]从前从前\n";

class LyricsFileTest : public ::testing::Test {
protected:
    // Without a folder, every other check would run against paths that do not exist.
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    std::filesystem::path LrcPath() const { return m_folder.Path() / "从前 - 歌手.lrc"; }

    testing::ScratchFolder m_folder;
};

TEST_F(LyricsFileTest, WritesTheTextAndNothingElse) {
    ASSERT_TRUE(WriteLyricsFile(LrcPath(), kLyrics));
    EXPECT_EQ(ReadWholeFile(LrcPath()), kLyrics);
    EXPECT_EQ(FolderListing(m_folder.Path()), "从前 - 歌手.lrc\n");
}

// The old file is longer than the new text, so any of its bytes left behind would show. The stale
// temporary is truncated, written and renamed away.
TEST_F(LyricsFileTest, ReplacesALongerOldFileAndAStaleTemporary) {
    testing::WriteWholeFile(LrcPath(), std::string(4096, 'x'));
    testing::WriteWholeFile(LrcPath().string() + ".tmp", "left over from a crash");
    ASSERT_TRUE(WriteLyricsFile(LrcPath(), kLyrics));
    EXPECT_EQ(ReadWholeFile(LrcPath()), kLyrics);
    EXPECT_FALSE(std::filesystem::exists(LrcPath().string() + ".tmp"));
}

// Only the .lrc's own temporary name is used, so the track's .tmp file beside it survives.
TEST_F(LyricsFileTest, LeavesTheTrackAndItsTemporaryAlone) {
    const std::filesystem::path track = m_folder.Path() / "从前 - 歌手.mp3";
    testing::WriteWholeFile(track, "ID3");
    testing::WriteWholeFile(track.string() + ".tmp", "partial");
    ASSERT_TRUE(WriteLyricsFile(LrcPath(), kLyrics));
    EXPECT_EQ(ReadWholeFile(track), "ID3");
    EXPECT_EQ(ReadWholeFile(track.string() + ".tmp"), "partial");
    EXPECT_EQ(FolderListing(m_folder.Path()),
              "从前 - 歌手.lrc\n从前 - 歌手.mp3\n从前 - 歌手.mp3.tmp\n");
}

TEST_F(LyricsFileTest, FailsCleanlyForAMissingFolder) {
    const std::filesystem::path missing = m_folder.Path() / "gone" / "a.lrc";
    EXPECT_FALSE(WriteLyricsFile(missing, kLyrics));
    EXPECT_EQ(FolderListing(m_folder.Path()), "");
}

TEST_F(LyricsFileTest, FailsCleanlyWhenTheNameIsAFolder) {
    // The rename cannot replace a folder: the temporary must go and the folder stay.
    std::filesystem::create_directory(LrcPath());
    EXPECT_FALSE(WriteLyricsFile(LrcPath(), kLyrics));
    EXPECT_TRUE(std::filesystem::is_directory(LrcPath()));
    EXPECT_EQ(FolderListing(m_folder.Path()), "从前 - 歌手.lrc\n");
}

// Opening with O_NOFOLLOW fails on the link. The write therefore fails, the link's target keeps
// its bytes, and no .lrc appears.
TEST_F(LyricsFileTest, DoesNotWriteThroughALinkUnderTheTemporaryName) {
    const std::filesystem::path target = m_folder.Path() / "elsewhere";
    testing::WriteWholeFile(target, "keep");
    std::filesystem::create_symlink(target, LrcPath().string() + ".tmp");
    EXPECT_FALSE(WriteLyricsFile(LrcPath(), kLyrics));
    EXPECT_EQ(ReadWholeFile(target), "keep");
    EXPECT_FALSE(std::filesystem::exists(LrcPath()));
}

}  // namespace
}  // namespace melvora
