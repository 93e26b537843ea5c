/*
 * Drives ActivateTrack end to end against a loopback HTTP server, in-memory window controls and a
 * recording player. Each test queues replies and adds a selected row, then activates it.
 * Afterwards it checks the music folder, the status-bar history, the message boxes and the player
 * calls. The fixture makes the music folder inside a scratch folder before each test. Rows carry
 * the song name in column 0 and the address in column 4. The tests cover fresh downloads,
 * replacement, resumes answered yes or no, dropped connections, refused replies, unusable names,
 * missing selections, shared names, cancellation and stopping playback.
 */
#include <gtest/gtest.h>

#include "download/ActivateTrack.h"
#include "download/DownloadHeaders.h"
#include "playback/RecordingPlayer.h"
#include "testing/DownloadReplies.h"
#include "testing/InMemoryControls.h"
#include "testing/LoopbackServer.h"
#include "text/CodePage.h"

namespace melvora::download {
namespace {

using namespace literals;
using testing::LoopbackServer;
using testing::Reply;
using namespace melvora::testing;
using playback::RecordingPlayer;
using PlayerCall = RecordingPlayer::Call;

class ActivateTrackTest : public ::testing::Test {
protected:
    // Only the "MP3" folder is made here. A test that repoints m_music at a folder that does not
    // exist can then check that the activation creates nothing.
    void SetUp() override { std::filesystem::create_directory(m_music); }

    // Appends a row with the song name and the address and selects it.
    int32_t AddRow(const Text& songName, const std::string& address) {
        const int32_t row = m_controls.AppendRow();
        m_controls.SetCellText(row, 0, songName);
        m_controls.SetCellText(row, 1, "singer");
        // Column 4 is where the activation takes its address from; column 1 only gets a filler
        // text.
        m_controls.SetCellText(row, 4, Text(address));
        // The activation reads the selected row, so selecting it is required; the no-selection
        // test clears it again.
        m_controls.SetSelection(row);
        return row;
    }

    // No cancellation token is passed, so these activations run to an outcome.
    void Activate() { ActivateTrack(m_controls, m_music, m_player); }

    std::filesystem::path MusicFile(const std::string& utf8Name) const {
        return m_music / utf8Name;
    }

    // The texts of every message box shown; each but the resume question is checked for the
    // default caption and style 0.
    std::vector<Text> MessageTexts() {
        std::vector<Text> texts;
        for (const auto& message : m_controls.Messages()) {
            // The resume question has its own caption and a Yes/No style, checked directly by the
            // resume tests, so it is skipped here.
            if (message.text != "文件已存在，是否断点续传？"_gbk) {
                EXPECT_EQ(message.caption, "信息："_gbk);
                EXPECT_EQ(message.style, kMessageBoxOk);
            }
            texts.push_back(message.text);
        }
        return texts;
    }

    ScratchFolder m_folder;
    // Declared after m_folder so the scratch path exists when this member is initialised, members
    // being initialised in declaration order.
    std::filesystem::path m_music = m_folder.Path() / "MP3";
    LoopbackServer m_server;
    testing::InMemoryControls m_controls;
    RecordingPlayer m_player;
};

TEST_F(ActivateTrackTest, DownloadsMovesReportsAndPlays) {
    const std::string body = MakeBody(30000, 21);
    m_server.Enqueue(FullReply(body));
    AddRow("晴天"_gbk, m_server.Url("/qingtian.mp3"));

    Activate();

    const auto track = MusicFile("晴天.mp3");
    EXPECT_EQ(ReadWholeFile(track), body);
    EXPECT_EQ(FolderListing(m_music), "晴天.mp3\n");
    EXPECT_TRUE(m_controls.Messages().empty());
    const auto history = m_controls.StatusHistory(1);
    ASSERT_EQ(history.size(), 3U + 2U);  // 30000 bytes: three blocks, then the two texts.
    // The first block is 10 KiB, so 10240 bytes already show as 0.01MB, while the 30000-byte size
    // shows as 0.03MB.
    EXPECT_EQ(history[0], "正在下载:晴天    文件大小:0.03MB    已下载:0.01MB"_gbk);
    EXPECT_EQ(history[2], "正在下载:晴天    文件大小:0.03MB    已下载:0.03MB"_gbk);
    EXPECT_EQ(history[3], "[晴天.mp3]  下载完毕"_gbk);
    EXPECT_EQ(history[4], "正在播放：[晴天.mp3]"_gbk);
    EXPECT_EQ(m_player.Calls(), (std::vector<PlayerCall>{{PlayerCall::Kind::Play, track}}));
    // An activation writes only part 1 of the status bar.
    EXPECT_TRUE(m_controls.StatusHistory(0).empty());
}

TEST_F(ActivateTrackTest, WithoutPlayAfterDownloadItStopsAtTheCompletionText) {
    m_server.Enqueue(FullReply(MakeBody(100, 22)));
    AddRow("X", m_server.Url("/x.mp3"));
    // Unticks the play-after-download box, so the completion text stays last and the player is
    // never called.
    m_controls.SetChecked(false, true);

    Activate();

    EXPECT_EQ(m_controls.StatusText(1), "[X.mp3]  下载完毕"_gbk);
    EXPECT_TRUE(m_player.Calls().empty());
}

TEST_F(ActivateTrackTest, TheCheckBoxIsReadAfterTheDownload) {
    AddRow("X", m_server.Url("/x.mp3"));
    m_controls.SetChecked(false, true);
    // The box is ticked while the reply is on its way.
    m_server.SetHandler([this](const testing::RecordedRequest&) {
        m_controls.SetChecked(true, true);
        return FullReply("abc");
    });

    Activate();

    // A single Play shows the box was read after the reply, not when the activation began.
    EXPECT_EQ(m_player.Calls().size(), 1U);
}

TEST_F(ActivateTrackTest, AnExistingTrackWithoutTemporaryFileIsReplacedWithoutAQuestion) {
    WriteWholeFile(MusicFile("X.mp3"), "old track");
    const std::string body = MakeBody(5000, 23);
    m_server.Enqueue(FullReply(body));
    AddRow("X", m_server.Url("/x.mp3"));

    Activate();

    // No question is asked because only a leftover ".mp3.tmp" file brings it up; the old track is
    // simply overwritten.
    EXPECT_TRUE(m_controls.Messages().empty());
    EXPECT_EQ(ReadWholeFile(MusicFile("X.mp3")), body);
    EXPECT_EQ(FolderListing(m_music), "X.mp3\n");
}

TEST_F(ActivateTrackTest, YesResumesTheTemporaryFileFromItsSize) {
    const std::string body = MakeBody(40000, 24);
    // 13000 bytes are kept, so the request must ask for the rest with a Range starting at 13000.
    WriteWholeFile(MusicFile("X.mp3.tmp"), body.substr(0, 13000));
    m_server.Enqueue(PartialReply(body, 13000));
    m_controls.AnswerMessageBoxesWith(MessageBoxButton::Yes);
    AddRow("X", m_server.Url("/x.mp3"));

    Activate();

    const auto messages = m_controls.Messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].text, "文件已存在，是否断点续传？"_gbk);
    EXPECT_EQ(messages[0].caption, "提示："_gbk);
    EXPECT_EQ(messages[0].style, 0x24U);
    ASSERT_EQ(m_server.RequestCount(), 1U);
    EXPECT_EQ(m_server.Requests()[0].Header("Range"), "bytes=13000-");
    EXPECT_EQ(ReadWholeFile(MusicFile("X.mp3")), body);
    EXPECT_EQ(FolderListing(m_music), "X.mp3\n");
    // Progress starts from the kept offset: 13000 + 10240 = 23240 bytes, shown as 0.02MB. The size
    // text comes from the reply's Content-Length, the 27000 missing bytes, since the whole 40000
    // would round to 0.04MB.
    EXPECT_EQ(m_controls.StatusHistory(1).front(),
              "正在下载:X    文件大小:0.03MB    已下载:0.02MB"_gbk);
}

TEST_F(ActivateTrackTest, NoStartsTheTemporaryFileOver) {
    const std::string body = MakeBody(20000, 25);
    // The 30000 stale bytes outrun the 20000-byte body, so the file must be emptied and not merely
    // overwritten from its start for the track to match.
    WriteWholeFile(MusicFile("X.mp3.tmp"), std::string(30000, 'z'));
    m_server.Enqueue(FullReply(body));
    m_controls.AnswerMessageBoxesWith(MessageBoxButton::No);
    AddRow("X", m_server.Url("/x.mp3"));

    Activate();

    ASSERT_EQ(m_controls.Messages().size(), 1U);
    ASSERT_EQ(m_server.RequestCount(), 1U);
    // Answering No sends the plain header block with no Range line.
    EXPECT_EQ(m_server.Requests()[0].raw,
              ExpectedRequest(m_server.HostPort(), "/x.mp3", kDownloadHeaderBlock));
    EXPECT_EQ(ReadWholeFile(MusicFile("X.mp3")), body);
}

TEST_F(ActivateTrackTest, ADropThenAResumeAnsweredYesEndsByteIdentical) {
    const std::string body = MakeBody(90000, 26);
    Reply cut = FullReply(body);
    // The connection drops after 33333 body bytes, once the body was accepted. That makes a read
    // error and leaves those bytes in the temporary file.
    cut.cutAfterBodyBytes = 33333;
    m_server.Enqueue(cut);
    AddRow("X", m_server.Url("/x.mp3"));

    Activate();

    EXPECT_EQ(MessageTexts(), std::vector<Text>{"读文件出错!"_gbk});
    EXPECT_EQ(ReadWholeFile(MusicFile("X.mp3.tmp")), body.substr(0, 33333));
    EXPECT_FALSE(std::filesystem::exists(MusicFile("X.mp3")));
    EXPECT_TRUE(m_player.Calls().empty());
    // The status bar keeps the last progress text.
    EXPECT_EQ(m_controls.StatusText(1), "正在下载:X    文件大小:0.09MB    已下载:0.03MB"_gbk);

    m_server.Enqueue(PartialReply(body, 33333));
    m_controls.AnswerMessageBoxesWith(MessageBoxButton::Yes);
    // The second activation finds the temporary file, asks, and resumes from its 33333 bytes.
    Activate();

    EXPECT_EQ(MessageTexts(),
              (std::vector<Text>{"读文件出错!"_gbk, "文件已存在，是否断点续传？"_gbk}));
    EXPECT_EQ(ReadWholeFile(MusicFile("X.mp3")), body);
    EXPECT_EQ(FolderListing(m_music), "X.mp3\n");
}

TEST_F(ActivateTrackTest, AFailedDownloadLeavesNoTraceButTheTemporaryFile) {
    WriteWholeFile(MusicFile("X.mp3"), "older track");
    // A 404 is refused from its head before any local file is opened. The older track, the folder
    // and the status text therefore all stay as they were.
    Reply notFound;
    notFound.status = 404;
    notFound.reason = "Not Found";
    notFound.body = "<html>missing</html>";
    m_server.Enqueue(notFound);
    AddRow("X", m_server.Url("/x.mp3"));
    // Set beforehand to show that a refused reply writes no progress.
    m_controls.SetStatusText(1, "earlier");

    Activate();

    EXPECT_EQ(MessageTexts(), std::vector<Text>{"不能打开该URL!"_gbk});
    EXPECT_EQ(ReadWholeFile(MusicFile("X.mp3")), "older track");
    EXPECT_EQ(FolderListing(m_music), "X.mp3\n");
    EXPECT_EQ(m_controls.StatusText(1), Text("earlier"));
    EXPECT_TRUE(m_player.Calls().empty());
}

TEST_F(ActivateTrackTest, AnEmptyAddressCannotBeOpenedAndCreatesNothing) {
    // An empty address is rejected before a file or request is made.
    AddRow("X", "");

    Activate();

    EXPECT_EQ(MessageTexts(), std::vector<Text>{"不能打开该URL!"_gbk});
    EXPECT_EQ(FolderListing(m_music), "");
}

TEST_F(ActivateTrackTest, AMissingMusicFolderMeansTheLocalFileCannotBeOpened) {
    m_server.Enqueue(FullReply("abc"));
    AddRow("X", m_server.Url("/x.mp3"));
    // Repointed after the fixture made "MP3", so the activation gets a folder that does not exist
    // and cannot open its temporary file there.
    m_music = m_folder.Path() / "gone";

    Activate();

    EXPECT_EQ(MessageTexts(), std::vector<Text>{"不能打开本地的文件!"_gbk});
    EXPECT_FALSE(std::filesystem::exists(m_music));
}

class UnusableSongNameTest : public ActivateTrackTest,
                             public ::testing::WithParamInterface<std::string> {};

TEST_P(UnusableSongNameTest, CannotBeALocalFileAndNothingIsCreatedAnywhere) {
    m_server.Enqueue(FullReply("payload"));
    // The subfolder lets "a/b" and "a\\b" name a path inside an existing folder, so writes there
    // would show.
    std::filesystem::create_directory(m_music / "a");
    AddRow(Text(GetParam()), m_server.Url("/x.mp3"));
    // A snapshot of the scratch folder, so a name such as "../x" that reaches outside the music
    // folder would show up.
    const std::string outsideBefore = FolderListing(m_folder.Path());

    Activate();

    EXPECT_EQ(MessageTexts(), std::vector<Text>{"不能打开本地的文件!"_gbk});
    EXPECT_EQ(FolderListing(m_music), "a\n");
    EXPECT_EQ(FolderListing(m_music / "a"), "");
    EXPECT_EQ(FolderListing(m_folder.Path()), outsideBefore);
    // No request is made: the unusable name is turned down before the download starts.
    EXPECT_EQ(m_server.RequestCount(), 0U);
    EXPECT_TRUE(m_player.Calls().empty());
}

// Path climbing, separators, control characters, an empty name and a root name. 250 characters
// plus ".mp3.tmp" pass the usual 255-byte limit on a file name.
INSTANTIATE_TEST_SUITE_P(Names, UnusableSongNameTest,
                         ::testing::Values("../x", "a/b", "a\\b", "a\x01z", "tab\there", "del\x7f",
                                           "", "/", std::string(250, 'n')));

TEST_F(ActivateTrackTest, NoSelectionReadsEmptyCellsAndCreatesNothing) {
    AddRow("X", m_server.Url("/x.mp3"));
    // With no selection the cells read empty, so the empty address is what gets reported.
    m_controls.SetSelection(-1);

    Activate();

    EXPECT_EQ(MessageTexts(), std::vector<Text>{"不能打开该URL!"_gbk});
    EXPECT_EQ(FolderListing(m_music), "");
    EXPECT_EQ(m_server.RequestCount(), 0U);
}

TEST_F(ActivateTrackTest, AnEmptyAddressIsReportedBeforeAnUnusableName) {
    // Both the address and the name are unusable; only the address is reported.
    AddRow("../x", "");

    Activate();

    EXPECT_EQ(MessageTexts(), std::vector<Text>{"不能打开该URL!"_gbk});
    EXPECT_EQ(FolderListing(m_music), "");
}

// The files are named after the song alone, so both rows share "同名.mp3" and "同名.mp3.tmp".
TEST_F(ActivateTrackTest, TwoRowsWithOneSongNameShareTheirFiles) {
    const std::string first = MakeBody(20000, 27);
    const std::string second = MakeBody(25000, 28);
    const int32_t firstRow = AddRow("同名"_gbk, m_server.Url("/first.mp3"));
    const int32_t secondRow = AddRow("同名"_gbk, m_server.Url("/second.mp3"));

    m_server.Enqueue(FullReply(first));
    m_controls.SetSelection(firstRow);
    Activate();
    EXPECT_EQ(ReadWholeFile(MusicFile("同名.mp3")), first);

    // The second row's download replaces the first's track; a drop leaves its temporary file.
    Reply cut = FullReply(second);
    cut.cutAfterBodyBytes = 10000;
    m_server.Enqueue(cut);
    m_controls.SetSelection(secondRow);
    Activate();
    EXPECT_EQ(ReadWholeFile(MusicFile("同名.mp3.tmp")), second.substr(0, 10000));

    // Activating the first row again offers that temporary file for resumption.
    m_server.Enqueue(PartialReply(second, 10000));
    m_controls.AnswerMessageBoxesWith(MessageBoxButton::Yes);
    m_controls.SetSelection(firstRow);
    Activate();

    EXPECT_EQ(MessageTexts(),
              (std::vector<Text>{"读文件出错!"_gbk, "文件已存在，是否断点续传？"_gbk}));
    // The resume goes to the first row's address but continues the second body's bytes, so the
    // finished track is the second body.
    EXPECT_EQ(m_server.Requests().back().Target(), "/first.mp3");
    EXPECT_EQ(ReadWholeFile(MusicFile("同名.mp3")), second);
    EXPECT_EQ(FolderListing(m_music), "同名.mp3\n");
}

TEST_F(ActivateTrackTest, ProgressNamesTheActivatedRowWhateverTheSelectionBecomes) {
    AddRow("Other", m_server.Url("/other.mp3"));
    const int32_t row = AddRow("Mine", m_server.Url("/mine.mp3"));
    // The handler moves the selection to the other row while the reply is on its way.
    m_server.SetHandler([this](const testing::RecordedRequest&) {
        m_controls.SetSelection(0);
        return FullReply(MakeBody(15000, 29));
    });
    m_controls.SetSelection(row);

    Activate();

    for (const Text& text : m_controls.StatusHistory(1)) {
        // Converted so that a failure prints readable text.
        EXPECT_EQ(Utf8FromGbk(text).find("Other"), std::string::npos) << Utf8FromGbk(text);
    }
    EXPECT_EQ(m_controls.StatusText(1), "正在播放：[Mine.mp3]"_gbk);
    EXPECT_TRUE(std::filesystem::exists(MusicFile("Mine.mp3")));
}

TEST_F(ActivateTrackTest, ACancelledActivationShowsNothingAndKeepsNoTrack) {
    AddRow("X", m_server.Url("/x.mp3"));
    CancellationToken cancellation;
    // Cancelled before the call, so the download returns before any request and shows nothing.
    cancellation.Cancel();

    ActivateTrack(m_controls, m_music, m_player, &cancellation);

    EXPECT_TRUE(m_controls.Messages().empty());
    EXPECT_TRUE(m_controls.StatusHistory(1).empty());
    EXPECT_EQ(FolderListing(m_music), "");
}

TEST_F(ActivateTrackTest, StopPlaybackStopsThePlayerAndLeavesTheStatusBar) {
    m_controls.SetStatusText(1, "正在播放：[X.mp3]"_gbk);

    // Only the player is touched; StopPlayback is not given the controls.
    StopPlayback(m_player);

    EXPECT_EQ(m_player.Calls(), (std::vector<PlayerCall>{{PlayerCall::Kind::Stop, {}}}));
    EXPECT_EQ(m_controls.StatusText(1), "正在播放：[X.mp3]"_gbk);
}

}  // namespace
}  // namespace melvora::download
