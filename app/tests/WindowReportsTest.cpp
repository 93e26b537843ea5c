/*
 * Tests the helpers that read and write the result list and the two status parts, and the two
 * reports that worker threads call, WindowSearchReport for a search and WindowTrackReport for one
 * track's download and play. The fixture shows a MainWindow over a FakeWindowSystem, looks its
 * controls up by object name and packs them into the ControlWidgets that every helper and report
 * takes. Report calls are made on a worker through OnWorker while the GUI thread runs its event
 * loop, and the results are read afterwards on the GUI thread. Each report holds a TaskSession,
 * and cancelling that session is what the cancellation tests turn on.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <future>
#include <thread>

#include "app/ControlOperations.h"
#include "app/GuiThreadCall.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "app/WindowSearchReport.h"
#include "app/WindowTrackReport.h"
#include "app/tests/QtTestSupport.h"
#include "docking/FakeWindowSystem.h"

namespace melvora {
namespace {

using namespace literals;
using testing::FindControl;
using testing::MessageBoxAnswerer;
using testing::ProcessEventsBriefly;
using testing::ProcessEventsUntil;

class WindowReportsTest : public ::testing::Test {
protected:
    WindowReportsTest()
        : m_window(m_windowSystem, [](const Text&, SearchReport&, const CancellationToken&) {}) {
        m_window.show();
        m_list = FindControl<QTableWidget>(m_window, "歌曲超级列表框");
        // The status bar's parts are its first two direct QLabel children, in child order; part 0
        // holds the song count and part 1 the progress.
        const auto parts = FindControl<QWidget>(m_window, "状态条1")
                               ->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        m_statusParts = {parts.at(0), parts.at(1)};
        m_widgets = ControlWidgets{.resultList = m_list,
                                   .statusParts = m_statusParts,
                                   .playAfterDownload = FindControl<QCheckBox>(m_window, "选择框1"),
                                   .docking = FindControl<QCheckBox>(m_window, "选择框2"),
                                   .searchBox = FindControl<QLineEdit>(m_window, "搜索框")};
    }

    // Runs `task` on a thread of its own while the GUI thread runs its event loop.
    template <typename Task>
    auto OnWorker(Task task) {
        // std::launch::async puts the task on a thread of its own; a deferred task would run
        // inside get() on the GUI thread, which is not the caller the reports are built for.
        auto result = std::async(std::launch::async, std::move(task));
        // The future is polled with a zero wait, so the event loop keeps turning between checks
        // and can serve any call the worker is waiting on.
        EXPECT_TRUE(ProcessEventsUntil(
            [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        // What the task posted without waiting is carried out before the test looks.
        QCoreApplication::sendPostedEvents();
        // get() hands back the task's value, or rethrows whatever the task threw.
        return result.get();
    }

    // A worker's read of a widget, carried over to the GUI thread as every read of a report
    // is: it sees every write posted before it.
    QString ReadOnGuiThread(const QWidget* widget, const std::shared_ptr<TaskSession>& session) {
        return CallOnGuiThread(
            &m_window, session,
            [widget] {
                // A widget that is not a QLabel reads as an empty string.
                const auto* label = qobject_cast<const QLabel*>(widget);
                return label != nullptr ? label->text() : QString();
            },
            QString());
    }

    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = m_list->item(row, column);
        // A cell that was never given an item reads as empty, just as CellText reads it.
        return item == nullptr ? QString() : item->text();
    }

    // Members are built in declaration order, and m_window is built over m_windowSystem, so
    // m_windowSystem must stay declared above it.
    FakeWindowSystem m_windowSystem;
    MainWindow m_window;
    QTableWidget* m_list = nullptr;
    std::array<QLabel*, 2> m_statusParts{};
    ControlWidgets m_widgets;
};

TEST_F(WindowReportsTest, ListOperationsOnTheGuiThread) {
    // A hit's four fields fill columns 0 to 3; column 4 holds the play address, which is set
    // later.
    AppendHitRow(m_widgets, {"晴天"_gbk, "周杰伦"_gbk, "HASH", "42"});
    // An empty hit still adds a row, whose five cells are all empty.
    AppendHitRow(m_widgets, {});
    EXPECT_EQ(m_list->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("晴天"));
    EXPECT_EQ(Cell(0, 1), QString::fromUtf8("周杰伦"));
    EXPECT_EQ(Cell(0, 2), "HASH");
    EXPECT_EQ(Cell(0, 3), "42");
    for (int32_t column = 0; column < 5; ++column) {
        EXPECT_EQ(CellText(m_widgets, 1, column), Text()) << "an empty hit's cells are empty";
    }

    SetCellText(m_widgets, 1, 4, "http://example.invalid/a.mp3");
    EXPECT_EQ(CellText(m_widgets, 1, 4), "http://example.invalid/a.mp3");
    // Cells that do not exist are left alone and read as empty.
    for (const auto& [row, column] : {std::pair{2, 0}, {-1, 0}, {0, 5}, {0, -1}}) {
        SetCellText(m_widgets, row, column, "x");
        EXPECT_EQ(CellText(m_widgets, row, column), Text());
    }
    EXPECT_EQ(m_list->rowCount(), 2);
    // A long cell comes back whole.
    const Text longText(std::string(5000, 'a'));
    SetCellText(m_widgets, 0, 2, longText);
    EXPECT_EQ(CellText(m_widgets, 0, 2), longText);

    ClearResultList(m_widgets);
    EXPECT_EQ(m_list->rowCount(), 0);
    // Once the list is cleared, row 0 is out of range and reads as empty.
    EXPECT_EQ(CellText(m_widgets, 0, 0), Text());
}

TEST_F(WindowReportsTest, TheSelectedTrackIsTheFirstSelectedRowOrNothing) {
    for (const char* name : {"a", "b", "c"}) {
        AppendHitRow(m_widgets, {.songName = Text(name)});
        SetCellText(m_widgets, m_list->rowCount() - 1, 4, Text(std::string("http://h/") + name));
    }
    // With no row selected the selection is -1, and SelectedTrack comes back with empty fields.
    EXPECT_EQ(CurrentSelection(m_widgets), -1);
    EXPECT_EQ(SelectedTrack(m_widgets).songName, Text());
    EXPECT_EQ(SelectedTrack(m_widgets).playAddress, Text());
    m_list->selectRow(2);
    EXPECT_EQ(CurrentSelection(m_widgets), 2);
    EXPECT_EQ(SelectedTrack(m_widgets).songName, Text("c"));
    EXPECT_EQ(SelectedTrack(m_widgets).playAddress, Text("http://h/c"));
    m_list->selectRow(1);
    EXPECT_EQ(SelectedTrack(m_widgets).songName, Text("b"));
    m_list->clearSelection();
    EXPECT_EQ(CurrentSelection(m_widgets), -1);
}

// The activated row carries what the activation needs beyond its cells' texts: the lyrics of
// its play data; and a found address goes back to that row only while it shows the same song.
TEST_F(WindowReportsTest, AFoundAddressAndTheListedLyricsStayWithTheirRow) {
    WindowSearchReport search(&m_window, m_widgets, std::make_shared<TaskSession>());
    OnWorker([&] {
        search.SearchStarted();
        search.HitListed({"a", "s", "H1", "1"});
        search.HitListed({"b", "s", "H2", "2"});
        search.LyricsListed(1, "[00:01.00]\xe4\xbd\xa0\r\n");
        // An empty address leaves row 1's address cell empty, while the lyrics stay with the row.
        search.PlayAddressResolved(1, "");
        return true;
    });
    m_list->selectRow(1);
    const activation::TrackRequest track = SelectedTrack(m_widgets);
    EXPECT_EQ(track.fileHash, Text("H2"));
    EXPECT_EQ(track.id, Text("2"));
    EXPECT_EQ(track.lyrics, "[00:01.00]\xe4\xbd\xa0\r\n");
    // Only row 1 was given lyrics, so row 0 has none.
    EXPECT_EQ(RowLyrics(m_widgets, 0), "");

    // The track report is tied to row 1 and to that row's file hash, H2.
    WindowTrackReport activation(&m_window, m_widgets, std::make_shared<TaskSession>(), 1,
                                 track.fileHash);
    OnWorker([&] {
        activation.PlayAddressFound("http://h/found.mp3");
        return true;
    });
    EXPECT_EQ(Cell(1, 4), "http://h/found.mp3");

    // A newer search has refilled the list meanwhile: row 1 is another song now.
    OnWorker([&] {
        search.SearchStarted();
        search.HitListed({"c", "s", "H3", "3"});
        search.HitListed({"d", "s", "H4", "4"});
        activation.PlayAddressFound("http://h/late.mp3");
        return true;
    });
    // Row 1 now shows d with hash H4, not H2, so the late address is dropped; the new search's
    // start has already emptied the earlier address and lyrics.
    EXPECT_EQ(Cell(1, 4), "");
    EXPECT_EQ(RowLyrics(m_widgets, 1), "");
}

TEST_F(WindowReportsTest, StatusPartsOutsideTheTwoAreIgnored) {
    SetStatusText(m_widgets, 0, "歌曲数量：3"_gbk);
    SetStatusText(m_widgets, 1, "part one");
    // Index 2 and index -1 lie outside the two parts, so both calls are ignored.
    SetStatusText(m_widgets, 2, "ignored");
    SetStatusText(m_widgets, -1, "ignored");
    EXPECT_EQ(m_statusParts[0]->text(), QString::fromUtf8("歌曲数量：3"));
    EXPECT_EQ(m_statusParts[1]->text(), "part one");
}

TEST_F(WindowReportsTest, ASearchReportFromAnotherThreadFillsTheListInOrder) {
    SetStatusText(m_widgets, 0, "歌曲数量：9"_gbk);
    SetStatusText(m_widgets, 1, "下载完毕"_gbk);
    AppendHitRow(m_widgets, {.songName = "old"});
    const auto session = std::make_shared<TaskSession>();
    WindowSearchReport report(&m_window, m_widgets, session);
    std::vector<QString> countWhileListing;

    OnWorker([&] {
        report.SearchStarted();
        report.HitListed({"稻香"_gbk, "周杰伦"_gbk, "H1", "1"});
        report.HitListed({"晴天"_gbk, "周杰伦"_gbk, "H2", "2"});
        // The read is carried over after both HitListed writes, so it sees them; the count still
        // shows 9 because listing hits does not change it.
        countWhileListing.push_back(ReadOnGuiThread(m_statusParts[0], session));
        // Addresses may arrive out of row order; each goes to the row its index names.
        report.PlayAddressResolved(1, "http://h/2.mp3");
        report.PlayAddressResolved(0, "http://h/1.mp3");
        report.SearchFinished(2);
        return true;
    });

    ASSERT_EQ(m_list->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QString::fromUtf8("稻香"));
    EXPECT_EQ(Cell(1, 0), QString::fromUtf8("晴天"));
    EXPECT_EQ(Cell(0, 4), "http://h/1.mp3");
    EXPECT_EQ(Cell(1, 4), "http://h/2.mp3");
    // The previous count stays until the search has its own; progress is emptied at the start.
    EXPECT_EQ(countWhileListing, std::vector<QString>{QString::fromUtf8("歌曲数量：9")});
    EXPECT_EQ(m_statusParts[0]->text(), QString::fromUtf8("歌曲数量：2"));
    EXPECT_TRUE(m_statusParts[1]->text().isEmpty());
}

// Writes do not wait for the GUI thread, so an old search's rows may still be queued when a
// newer search starts: they must never land after the newer search has cleared the list.
TEST_F(WindowReportsTest, QueuedWritesOfACancelledSearchNeverLandAfterTheNewerOnesClear) {
    const auto oldSession = std::make_shared<TaskSession>();
    WindowSearchReport oldSearch(&m_window, m_widgets, oldSession);
    // Posted from a worker while the GUI thread is busy: all still queued afterwards.
    std::async(std::launch::async, [&] {
        oldSearch.SearchStarted();
        oldSearch.HitListed({.songName = "old 1"});
        oldSearch.HitListed({.songName = "old 2"});
    }).get();

    // The newer search cancels the old one as it starts, then lists its own hit.
    oldSession->Cancel();
    WindowSearchReport newSearch(&m_window, m_widgets, std::make_shared<TaskSession>());
    std::async(std::launch::async, [&] {
        newSearch.SearchStarted();
        newSearch.HitListed({.songName = "new"});
        // This write is made after the cancellation, behind the newer search's own writes.
        oldSearch.HitListed({.songName = "old 3"});
    }).get();

    // sendPostedEvents delivers every queued write in posting order, so exactly one row may
    // remain, the newer search's.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(m_list->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "new");
}

TEST_F(WindowReportsTest, ACancelledCallerWakesAndTheGuiThreadSkipsItsCall) {
    auto session = std::make_shared<TaskSession>();
    WindowSearchReport report(&m_window, m_widgets, session);
    std::promise<void> aboutToCall;
    // The GUI thread does not run its event loop here, as while it joins the task.
    auto task = std::async(std::launch::async, [&] {
        // The promise only says the task is about to call; it cannot show that the call has been
        // posted, hence the sleep below.
        aboutToCall.set_value();
        report.HitListed({.songName = "late"});
    });
    aboutToCall.get_future().wait();
    // Give the task time to post its call and start waiting; if it has not, it sees the
    // cancellation first, which ends the same way.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    session->Cancel();
    // The GUI thread turns no events before this point, so get() can return only because the
    // cancellation woke the waiting HitListed.
    task.get();

    // The call was posted before the cancellation; when it comes up it must not touch the list.
    ProcessEventsBriefly();
    EXPECT_EQ(m_list->rowCount(), 0);
}

TEST_F(WindowReportsTest, ACancelledReportTouchesNothingAndAnswersNo) {
    AppendHitRow(m_widgets, {.songName = "kept"});
    auto session = std::make_shared<TaskSession>();
    // The session is cancelled before either report is built.
    session->Cancel();
    WindowSearchReport search(&m_window, m_widgets, session);
    WindowTrackReport track(&m_window, m_widgets, session);
    // The answerer would answer Yes, so a false ResumeWanted below shows that no box was asked at
    // all, which Boxes() confirms.
    MessageBoxAnswerer answerer(QMessageBox::Yes);

    const auto [resume, play] = OnWorker([&] {
        search.SearchStarted();
        search.HitListed({.songName = "new"});
        search.SearchFinished(1);
        track.DownloadProgressed("x", 1, 1);
        track.DownloadFailed(DownloadOutcome::ReadError);
        return std::pair{track.ResumeWanted(), track.PlayAfterDownload()};
    });

    EXPECT_FALSE(resume);
    EXPECT_FALSE(play);
    ProcessEventsBriefly();
    EXPECT_TRUE(answerer.Boxes().empty());
    ASSERT_EQ(m_list->rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "kept");
    // The fixture never writes the status parts, so they stay as empty as they started.
    EXPECT_TRUE(m_statusParts[0]->text().isEmpty());
    EXPECT_TRUE(m_statusParts[1]->text().isEmpty());
}

TEST_F(WindowReportsTest, TheResumeQuestionIsAYesNoQuestionUnderItsCaption) {
    for (const auto& [answer, resume] :
         {std::pair{QMessageBox::Yes, true}, {QMessageBox::No, false}}) {
        // A fresh answerer and report are made for each answer, so Boxes() holds only the box of
        // this round.
        MessageBoxAnswerer answerer(answer);
        WindowTrackReport report(&m_window, m_widgets, std::make_shared<TaskSession>());
        EXPECT_EQ(OnWorker([&] { return report.ResumeWanted(); }), resume);
        ASSERT_EQ(answerer.Boxes().size(), 1U);
        const auto& box = answerer.Boxes().front();
        EXPECT_EQ(box.text, QString::fromUtf8("文件已存在，是否断点续传？"));
        EXPECT_EQ(box.caption, QString::fromUtf8("提示："));
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.defaultButton, QMessageBox::Yes);
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.modality, Qt::ApplicationModal);
        EXPECT_FALSE(box.hasOwner);
    }
}

TEST_F(WindowReportsTest, FailuresShowTheirMessageUnderTheInformationCaption) {
    const std::pair<DownloadOutcome, const char*> cases[] = {
        {DownloadOutcome::InternetError, "Internet连接错误!"},
        {DownloadOutcome::CannotOpenUrl, "不能打开该URL!"},
        {DownloadOutcome::CannotOpenLocalFile, "不能打开本地的文件!"},
        {DownloadOutcome::ReadError, "读文件出错!"},
        {DownloadOutcome::WriteError, "写文件出错!"},
    };
    // One report serves all five outcomes, and a fresh answerer for each case counts only that
    // case's box.
    WindowTrackReport report(&m_window, m_widgets, std::make_shared<TaskSession>());
    for (const auto& [outcome, text] : cases) {
        SCOPED_TRACE(text);
        MessageBoxAnswerer answerer(QMessageBox::Ok);
        OnWorker([&, outcome = outcome] {
            report.DownloadFailed(outcome);
            return true;
        });
        ASSERT_EQ(answerer.Boxes().size(), 1U);
        const auto& box = answerer.Boxes().front();
        EXPECT_EQ(box.text, QString::fromUtf8(text));
        EXPECT_EQ(box.caption, QString::fromUtf8("信息："));
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    }
}

TEST_F(WindowReportsTest, ProgressCompletionAndPlayingGoToPartOneAndTheBoxDecidesPlaying) {
    SetStatusText(m_widgets, 0, "歌曲数量：3"_gbk);
    const auto session = std::make_shared<TaskSession>();
    WindowTrackReport report(&m_window, m_widgets, session);
    std::vector<QString> partOne;
    m_widgets.playAfterDownload->setChecked(false);

    const bool play = OnWorker([&] {
        // 3932160 bytes divided by 1048576 gives the 3.75MB file size; the second report, 1048576
        // bytes, prints as 1MB and replaces the 524288-byte one, so only the last progress is
        // read.
        report.DownloadProgressed("晴天"_gbk, 3932160, 524288);
        report.DownloadProgressed("晴天"_gbk, 3932160, 1048576);
        partOne.push_back(ReadOnGuiThread(m_statusParts[1], session));
        report.TrackDownloaded("晴天.mp3"_gbk);
        partOne.push_back(ReadOnGuiThread(m_statusParts[1], session));
        report.TrackPlaying("晴天.mp3"_gbk);
        partOne.push_back(ReadOnGuiThread(m_statusParts[1], session));
        // PlayAfterDownload follows the checkbox, which is unticked here, so the answer is false.
        return report.PlayAfterDownload();
    });

    EXPECT_FALSE(play);
    EXPECT_EQ(partOne, (std::vector<QString>{
                           QString::fromUtf8("正在下载:晴天    文件大小:3.75MB    已下载:1MB"),
                           QString::fromUtf8("[晴天.mp3]  下载完毕"),
                           QString::fromUtf8("正在播放：[晴天.mp3]")}));
    // Progress, completion and playing all write part 1, so part 0 keeps the count that was set
    // before.
    EXPECT_EQ(m_statusParts[0]->text(), QString::fromUtf8("歌曲数量：3"));
    m_widgets.playAfterDownload->setChecked(true);
    EXPECT_TRUE(OnWorker([&] { return report.PlayAfterDownload(); }));
}

}  // namespace
}  // namespace melvora
