/*
 * Builds the window's controls and wires their signals to handlers. A search or a download runs as
 * a task on a worker thread, and reaches the window only through a report built from a copy of the
 * controls. The dock timer's ticks run the docking, and the place a tick returns moves the frame.
 * The destructor and a close both cancel and join the download first, then the searches.
 */
#include "app/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QWindow>
#include <utility>

#include "app/ControlOperations.h"
#include "app/KeyPressFilter.h"
#include "app/MessageBox.h"
#include "app/QtText.h"
#include "app/StartUp.h"
#include "app/WindowSearchReport.h"
#include "app/WindowTrackReport.h"
#include "app/presentation/MessageTexts.h"

namespace melvora {

// Members are built in declaration order, so the docking and the timer exist before the event
// watch that holds the one and wakes the other.
MainWindow::MainWindow(WindowSystem& windowSystem, SearchBody searchBody, TrackHandlers tracks,
                       const std::filesystem::path& musicFolder)
    : m_widgets(BuildMainWindowLayout(*this)),
      m_docking(windowSystem),
      m_timer([this](DockTimer::Due due) { DockTimerTick(due); }),
      m_dockingEvents(m_docking, [this] { m_timer.Wake(); }),
      m_searchBody(std::move(searchBody)),
      m_tracks(std::move(tracks)) {
    setWindowTitle(QStringLiteral("Melvora"));
    // A top-level widget's position is that of its frame.
    move(50, 50);

    connect(m_widgets.searchButton, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(m_widgets.stopButton, &QPushButton::clicked, this, [this] { StopPlayback(); });
    connect(m_widgets.controls.resultList, &QTableWidget::cellDoubleClicked, this,
            [this] { ActivateTrack(); });
    // The tick reads the box: ticked it docks, unticked it leaves the topmost band.
    connect(m_widgets.controls.docking, &QCheckBox::toggled, this, [this] { m_timer.Wake(); });
    new KeyPressFilter(m_widgets.controls.searchBox, [this](int32_t keyCode, int32_t shiftState) {
        SearchBoxKeyPressed(keyCode, shiftState);
    });

    // Makes the music folder here, as the window's created event does.
    MainWindowCreated(musicFolder);
    // Starts the docking at once: a period of 1 gives the shortest interval of 10 ms and a first
    // tick.
    SetTimerPeriod(1);
}

MainWindow::~MainWindow() {
    EndDownload();
    EndSearches();
}

void MainWindow::SetLeft(int32_t left) {
    move(left, y());
}

void MainWindow::SetTop(int32_t top) {
    move(x(), top);
}

void MainWindow::SetAlwaysOnTop(bool onTop) {
    // Through the window system itself: a window flag would make Qt recreate the native window.
    m_docking.SetAlwaysOnTop(static_cast<WindowHandle>(winId()), onTop);
}

void MainWindow::SetTimerPeriod(int32_t milliseconds) {
    m_timer.SetPeriod(milliseconds);
    if (!m_timer.IsRunning()) {
        // Nothing is to be announced while no tick would follow it.
        m_docking.Pause();
    }
}

void MainWindow::StartSearch() {
    const Text keyword = FromQString(m_widgets.controls.searchBox->text());
    if (keyword.empty()) {
        // Stops the ticks and leaves the topmost band before the modal box, so the docking neither
        // moves nor raises the window while the box waits.
        SetTimerPeriod(0);
        SetAlwaysOnTop(false);
        ShowModalMessageBox(ToQString(EmptySearchMessage()), ToQString(EmptySearchCaption()),
                            kMessageBoxOk);
        return;
    }
    // Restarts the docking if an empty search stopped it; when the period is already 1 this
    // changes nothing.
    SetTimerPeriod(1);
    // Everything the task needs is captured by value: it runs on a worker thread and touches the
    // window only through `guiObject` and the copied control pointers.
    m_searchRunner.Start([guiObject = static_cast<QObject*>(this), widgets = m_widgets.controls,
                          body = m_searchBody,
                          keyword](const std::shared_ptr<TaskSession>& session) {
        WindowSearchReport report(guiObject, widgets, session);
        // The session's token lets a later search or EndSearches cancel this body.
        body(keyword, report, session->Token());
    });
}

void MainWindow::SearchBoxKeyPressed(int32_t keyCode, int32_t /*shiftState*/) {
    if (keyCode == KeyPressFilter::kEnterKeyCode) {
        StartSearch();
    }
}

void MainWindow::EndSearches() {
    m_searchRunner.CancelAndJoin();
}

void MainWindow::EndDownload() {
    m_downloadRunner.CancelAndJoin();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Joined before the close is accepted, so no task is left running once the window has closed.
    EndDownload();
    EndSearches();
    event->accept();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Only a move that the docking asks to undo wakes the timer; moves the docking made itself do
    // not.
    if (m_docking.FrameMovedTo({.left = pos().x(), .top = pos().y()})) {
        m_timer.Wake();
    }
}

void MainWindow::ActivateTrack() {
    if (!m_tracks.activate) {
        return;
    }
    // One download at a time: a double-click during a download is dropped rather than queued.
    if (IsDownloading()) {
        return;
    }
    // The activated row is read now: whatever the selection turns into during the download,
    // the download stays the one asked for.
    m_downloadRunner.TryStart(
        [guiObject = static_cast<QObject*>(this), widgets = m_widgets.controls,
         row = CurrentSelection(m_widgets.controls), track = SelectedTrack(m_widgets.controls),
         activate = m_tracks.activate](const std::shared_ptr<TaskSession>& session) {
            WindowTrackReport report(guiObject, widgets, session, row, track.fileHash);
            activate(track, report, session->Token());
        });
}

void MainWindow::StopPlayback() {
    if (m_tracks.stop) {
        m_tracks.stop();
    }
}

void MainWindow::DockTimerTick(DockTimer::Due due) {
    const bool checked = m_widgets.controls.docking->isChecked();
    const auto ownWindow = static_cast<WindowHandle>(winId());
    // The once-a-second recheck also reads afresh what no event announces; any other tick is a
    // plain step.
    const std::optional<FramePosition> place = due == DockTimer::Due::kRecheck
                                                   ? m_docking.Recheck(checked, ownWindow)
                                                   : m_docking.Tick(checked, ownWindow);
    // A frame already in place is not moved again.
    if (place && pos() != QPoint(place->left, place->top)) {
        move(place->left, place->top);
    }
    // Events that xcb read during this step's replies never make the descriptor readable again, so
    // they are taken here.
    m_dockingEvents.TakeArrived();
}

}  // namespace melvora
