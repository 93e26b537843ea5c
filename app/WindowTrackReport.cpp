/*
 * Turns an activation's report calls into widget changes on the GUI thread. Updates that are only
 * shown go through PostToGuiThread, while questions and message boxes go through CallOnGuiThread,
 * whose last argument is what comes back once the session is cancelled. Download progress is
 * gathered in the shared PendingProgress, so at most one progress call waits in the GUI queue at a
 * time.
 */
#include "app/WindowTrackReport.h"

#include <QCheckBox>

#include "app/ControlOperations.h"
#include "app/GuiThreadCall.h"
#include "app/MessageBox.h"
#include "app/QtText.h"
#include "app/ResultListColumns.h"
#include "app/presentation/MessageTexts.h"
#include "app/presentation/StatusTexts.h"

namespace melvora {

WindowTrackReport::WindowTrackReport(QObject* guiObject, ControlWidgets widgets,
                                     std::shared_ptr<TaskSession> session, int32_t row,
                                     Text fileHash)
    : m_guiObject(guiObject),
      m_widgets(widgets),
      m_session(std::move(session)),
      m_row(row),
      m_fileHash(std::move(fileHash)) {}

void WindowTrackReport::PlayAddressFound(const Text& playAddress) {
    PostToGuiThread(m_guiObject, m_session,
                    [widgets = m_widgets, row = m_row, fileHash = m_fileHash, playAddress] {
                        SetPlayAddressOfHash(widgets, row, fileHash, playAddress);
                    });
}

bool WindowTrackReport::ResumeWanted() {
    // A cancelled session answers no without asking.
    return CallOnGuiThread(
        m_guiObject, m_session,
        [] {
            return ShowModalMessageBox(ToQString(ResumeQuestion()),
                                       ToQString(ResumeQuestionCaption()),
                                       kMessageBoxYesNoQuestion) == MessageBoxButton::Yes;
        },
        false);
}

void WindowTrackReport::DownloadProgressed(const Text& songName, int32_t contentLength,
                                           int32_t downloaded) {
    // A block arrives far more often than the window can show it: only the latest text waits to
    // be shown, and a text posted once shows whatever is latest when its turn comes.
    {
        // The posted call takes the same mutex to read `latest` and clear `posted`. A block
        // arriving meanwhile either changes the text that call will show or finds `posted` false
        // and posts again.
        const std::lock_guard lock(m_progress->mutex);
        m_progress->latest = DownloadProgressText(songName, contentLength, downloaded);
        // Example: blocks 1, 2 and 3 arrive before the GUI runs. Block 1 posts, blocks 2 and 3
        // only replace `latest`, and the one posted call shows block 3's text.
        if (m_progress->posted) {
            return;
        }
        m_progress->posted = true;
    }
    // Capturing the shared_ptr keeps the pending state alive for the call even if this report is
    // gone first.
    PostToGuiThread(m_guiObject, m_session, [widgets = m_widgets, progress = m_progress] {
        Text text;
        {
            const std::lock_guard lock(progress->mutex);
            text = progress->latest;
            progress->posted = false;
        }
        SetStatusText(widgets, kProgressPart, text);
    });
}

void WindowTrackReport::DownloadFailed(DownloadOutcome outcome) {
    const std::optional<Text> message = OutcomeMessage(outcome);
    if (!message) {
        return;
    }
    // Waits until the box is closed; the true only gives the call a value to return.
    CallOnGuiThread(
        m_guiObject, m_session,
        [text = *message] {
            ShowModalMessageBox(ToQString(text), ToQString(InformationCaption()), kMessageBoxOk);
            return true;
        },
        false);
}

void WindowTrackReport::TrackDownloaded(const Text& trackFileName) {
    ShowProgressText(DownloadFinishedText(trackFileName));
}

bool WindowTrackReport::PlayAfterDownload() {
    return CallOnGuiThread(
        m_guiObject, m_session,
        [widgets = m_widgets] { return widgets.playAfterDownload->isChecked(); }, false);
}

void WindowTrackReport::TrackPlaying(const Text& trackFileName) {
    ShowProgressText(NowPlayingText(trackFileName));
}

void WindowTrackReport::ShowProgressText(Text text) {
    PostToGuiThread(m_guiObject, m_session, [widgets = m_widgets, text = std::move(text)] {
        SetStatusText(widgets, kProgressPart, text);
    });
}

}  // namespace melvora
