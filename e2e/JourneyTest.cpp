// A user's whole journey through the real program, started as a user starts it, on a private X
// server with a window manager: searching, downloading and playing, a broken download and its
// resumption, a row without an address, docking beside the music client and closing. Everything
// is done with the real mouse and keyboard and watched from outside: the window manager's view,
// the files in the music folder, the fake music service's log and the sound written to disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/JourneyDesktop.h"
#include "lyrics/LyricsReplies.h"
#include "testing/fake_service/FakeCatalogue.h"
#include "testing/fake_service/FakeFallbackReplies.h"

namespace melvora::journey {
namespace {

class JourneyTest : public JourneyDesktop {
protected:
    // 1. A keyword typed into the search box and Enter fill the list.
    void SearchFillsTheList() {
        const auto& hits = FakeHitsFor(testing::kDemoKeyword);
        ASSERT_NO_FATAL_FAILURE(SearchFor(std::string(testing::kDemoKeyword)));
        ASSERT_TRUE(m_service.WaitForRequests(hits.size() + 1, kStepLimit));
        ASSERT_TRUE(Eventually([&] { return m_service.RepliesSent() >= hits.size() + 1; }));
        const std::vector<HttpRequestHead> requests = m_service.Requests();
        ASSERT_EQ(requests.size(), hits.size() + 1);
        EXPECT_TRUE(requests[0].target.starts_with("/song_search_v2?&keyword=demo&"))
            << requests[0].target;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_TRUE(requests[i + 1].target.starts_with(
                "/yy/index.php?r=play/getdata&hash=" + hits[i].fileHash + "&"))
                << requests[i + 1].target;
        }
        EXPECT_TRUE(Eventually([&] {
            m_rows = DrawnRows();
            return m_rows.size() == std::min(hits.size(), kRowsInView);
        })) << "the screen shows "
            << m_rows.size() << " rows";
        ASSERT_FALSE(m_rows.empty());
        SaveWindowPicture("journey-1-search.png");
    }

    // 2. A double-click on the first row downloads the track and plays it.
    void DoubleClickDownloadsAndPlays() {
        ASSERT_NO_FATAL_FAILURE(DoubleClickRow(0));
        const fs::path track = MusicFolder() / (std::string(kFirstSong) + ".mp3");
        EXPECT_TRUE(Eventually([&] { return HoldsTheWholeTrack(track); }))
            << track << " is not the served MP3";
        EXPECT_FALSE(fs::exists(track.string() + ".tmp"));

        // The player writes decoded sound, not silence, and keeps writing while it plays.
        std::uintmax_t written = 0;
        EXPECT_TRUE(Eventually([&] {
            std::error_code error;
            written = fs::file_size(m_soundFile, error);
            return !error && written > 0 && HasNonZeroByte(FileContent(m_soundFile));
        })) << "no decoded sound reached "
            << m_soundFile;
        EXPECT_TRUE(Eventually([&] {
            std::error_code error;
            return fs::file_size(m_soundFile, error) > written;
        })) << "the sound stopped growing at "
            << written << " bytes";
        SaveWindowPicture("journey-2-playing.png");
    }

    // 3. A connection that breaks mid-way is reported and leaves the bytes received so far.
    void BrokenDownloadLeavesItsPart() {
        const std::string& media = m_service.MediaBytes();
        m_brokenAt = media.size() / 3;
        m_service.ArmMediaDrop(FakeHitsFor(testing::kDemoKeyword)[1].fileHash, m_brokenAt);
        ASSERT_NO_FATAL_FAILURE(DoubleClickRow(1));

        const uint32_t box = WaitForMessageBox(kInformationCaption);
        ASSERT_NE(box, 0U);
        EXPECT_EQ(MessageText(box), "读文件出错!");
        ASSERT_NO_FATAL_FAILURE(PressReturnIn(box, kInformationCaption));

        // The downloader closes the file once the box is gone.
        const fs::path track = MusicFolder() / (std::string(kSecondSong) + ".mp3");
        const std::string partial = media.substr(0, m_brokenAt);
        EXPECT_TRUE(Eventually([&] { return FileContent(track.string() + ".tmp") == partial; }))
            << "the partial file holds " << FileContent(track.string() + ".tmp").size()
            << " bytes, not the " << m_brokenAt << " received";
        EXPECT_FALSE(fs::exists(track));
    }

    // 4. The next double-click offers to resume; Yes asks only for the missing bytes.
    void ResumingCompletesTheTrack() {
        m_service.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(DoubleClickRow(1));

        const uint32_t box = WaitForMessageBox(kQuestionCaption);
        ASSERT_NE(box, 0U);
        EXPECT_EQ(MessageText(box), "文件已存在，是否断点续传？");
        ASSERT_NO_FATAL_FAILURE(PressReturnIn(box, kQuestionCaption));

        const fs::path track = MusicFolder() / (std::string(kSecondSong) + ".mp3");
        EXPECT_TRUE(Eventually([&] { return HoldsTheWholeTrack(track); }))
            << track << " is not the served MP3";
        EXPECT_FALSE(fs::exists(track.string() + ".tmp"));
        const std::vector<HttpRequestHead> media = MediaRequests();
        ASSERT_EQ(media.size(), 1U);
        const std::string rangeLine = "Range:bytes=" + std::to_string(m_brokenAt) + "-\r\n";
        EXPECT_NE(media[0].headerLines.find(rangeLine), std::string::npos) << media[0].headerLines;
    }

    // 5. A row whose address is empty and that no other source serves cannot be opened, and
    // nothing is made for it.
    void RowWithoutAddressIsRefused() {
        const auto& hits = FakeHitsFor(testing::kRestrictedKeyword);
        m_service.ClearRequests();
        const std::size_t repliesBefore = m_service.RepliesSent();
        ASSERT_NO_FATAL_FAILURE(SearchFor(std::string(testing::kRestrictedKeyword)));
        ASSERT_TRUE(m_service.WaitForRequests(hits.size() + 1, kStepLimit));
        ASSERT_TRUE(
            Eventually([&] { return m_service.RepliesSent() >= repliesBefore + hits.size() + 1; }));
        std::size_t blankRow = hits.size();
        for (std::size_t i = 0; i < hits.size(); ++i) {
            if (hits[i].fileHash == testing::kEmptyAddressHash) {
                blankRow = i;
            }
        }
        ASSERT_LT(blankRow, hits.size());
        std::vector<DrawnRow> rows;
        EXPECT_TRUE(Eventually([&] {
            rows = DrawnRows();
            return rows.size() == hits.size();
        })) << "the screen shows "
            << rows.size() << " rows";

        const FileTree before = FilesUnder(ProgramFolder());
        m_service.ClearRequests();
        ASSERT_NO_FATAL_FAILURE(DoubleClickRow(blankRow));
        const uint32_t box = WaitForMessageBox(kInformationCaption);
        ASSERT_NE(box, 0U);
        EXPECT_EQ(MessageText(box), "不能打开该URL!");
        ASSERT_NO_FATAL_FAILURE(PressReturnIn(box, kInformationCaption));

        for (const auto& request : m_service.Requests()) {
            EXPECT_FALSE(request.target.starts_with("/media/"))
                << "an empty address reached the service: " << request.target;
        }
        EXPECT_EQ(FilesUnder(ProgramFolder()), before);
    }

    // 6. The window docks beside the music client; unticking 吸附酷狗 leaves it where it is.
    void DocksBesideTheClientUntilUnticked() {
        m_client = FakeClient::Start(MELVORA_FAKE_KUGOU, m_display->Name());
        ASSERT_NE(m_client, nullptr) << "the stand-in client did not come up";
        const auto clientFrame = m_probe->FrameRect(m_client->Window());
        ASSERT_TRUE(clientFrame.has_value());
        const Point docked{clientFrame->x + clientFrame->width - 8, clientFrame->y + 18};
        EXPECT_TRUE(Eventually([&] { return FramePosition() == docked; }))
            << "now at " << FramePosition().value_or(Point{}) << ", docked is " << docked;
        EXPECT_TRUE(Eventually([&] { return IsOnTop(); }));

        ASSERT_NO_FATAL_FAILURE(ClickInWindow(kDockingBox));
        EXPECT_TRUE(Eventually([&] { return !IsOnTop(); }));
        ASSERT_TRUE(m_client->MoveFrame(clientFrame->x + 200, clientFrame->y + 100));
        std::this_thread::sleep_for(kManyTicks);
        EXPECT_EQ(FramePosition(), docked);
        SaveWindowPicture("journey-6-undocked.png");
    }

    // 7. Closing the window ends the program and leaves only the finished tracks and their
    // lyrics: no temporary file, and nothing else beside the program.
    void ClosingEndsTheProgram() {
        ASSERT_TRUE(m_probe->RequestClose(m_window));
        EXPECT_EQ(m_program->WaitForExit(kStepLimit), 0);
        EXPECT_FALSE(m_program->WasSignalled());
        const std::uintmax_t trackSize = m_service.MediaBytes().size();
        const auto& hits = FakeHitsFor(testing::kDemoKeyword);
        // The first song's play data carries its lyrics; the second's come from the lyrics
        // service.
        const auto lyricsSize = [&hits](std::size_t hit) -> std::uintmax_t {
            const std::string& hash = hits.at(hit).fileHash;
            const std::string withPlayData = testing::PlayDataLyricsOf(hash);
            return LyricsFileText(withPlayData.empty() ? testing::LyricsOf(hash) : withPlayData)
                .size();
        };
        EXPECT_FALSE(testing::PlayDataLyricsOf(hits.at(0).fileHash).empty());
        EXPECT_TRUE(testing::PlayDataLyricsOf(hits.at(1).fileHash).empty());
        const FileTree expected = {{"MP3/", 0},
                                   {"MP3/" + std::string(kFirstSong) + ".lrc", lyricsSize(0)},
                                   {"MP3/" + std::string(kFirstSong) + ".mp3", trackSize},
                                   {"MP3/" + std::string(kSecondSong) + ".lrc", lyricsSize(1)},
                                   {"MP3/" + std::string(kSecondSong) + ".mp3", trackSize},
                                   {"melvora", fs::file_size(ProgramFolder() / "melvora")}};
        EXPECT_EQ(FilesUnder(ProgramFolder()), expected);
    }
};

TEST_F(JourneyTest, SearchDownloadResumeRefuseDockAndClose) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_TRUE(fs::is_directory(MusicFolder())) << "the music folder is made beside the program";
    {
        SCOPED_TRACE("1. search");
        ASSERT_NO_FATAL_FAILURE(SearchFillsTheList());
    }
    {
        SCOPED_TRACE("2. download and play");
        ASSERT_NO_FATAL_FAILURE(DoubleClickDownloadsAndPlays());
    }
    {
        SCOPED_TRACE("3. broken download");
        ASSERT_NO_FATAL_FAILURE(BrokenDownloadLeavesItsPart());
    }
    {
        SCOPED_TRACE("4. resume");
        ASSERT_NO_FATAL_FAILURE(ResumingCompletesTheTrack());
    }
    {
        SCOPED_TRACE("5. empty address");
        ASSERT_NO_FATAL_FAILURE(RowWithoutAddressIsRefused());
    }
    {
        SCOPED_TRACE("6. docking");
        ASSERT_NO_FATAL_FAILURE(DocksBesideTheClientUntilUnticked());
    }
    {
        SCOPED_TRACE("7. close");
        ClosingEndsTheProgram();
    }
}

}  // namespace
}  // namespace melvora::journey
