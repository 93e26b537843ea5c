#pragma once

#include <QObject>
#include <memory>
#include <mutex>

#include "app/ControlWidgets.h"
#include "app/TaskSession.h"
#include "report/TrackReport.h"

namespace melvora {

// An activation's report shown in the main window: questions and failures as message boxes,
// progress and completion in part 1 of 状态条1, the play question answered by 选择框1. Questions
// and messages are carried over to the GUI thread while the activation waits; what is only shown
// is posted there in order without waiting. Once its session is cancelled the calls return at
// once (no to every question) and nothing more is shown.
class WindowTrackReport : public TrackReport {
public:
    // `guiObject` lives on the GUI thread and outlives the widgets' use. `row` is the activated
    // row, which showed the song of `fileHash`.
    WindowTrackReport(QObject* guiObject, ControlWidgets widgets,
                      std::shared_ptr<TaskSession> session, int32_t row = -1, Text fileHash = {});

    void PlayAddressFound(const Text& playAddress) override;
    bool ResumeWanted() override;
    void DownloadProgressed(const Text& songName, int32_t contentLength,
                            int32_t downloaded) override;
    void DownloadFailed(DownloadOutcome outcome) override;
    void TrackDownloaded(const Text& trackFileName) override;
    bool PlayAfterDownload() override;
    void TrackPlaying(const Text& trackFileName) override;

private:
    void ShowProgressText(Text text);

    QObject* m_guiObject;
    ControlWidgets m_widgets;
    std::shared_ptr<TaskSession> m_session;
    int32_t m_row;
    Text m_fileHash;

    // The progress text waiting to be shown, shared with the call posted to show it.
    struct PendingProgress {
        std::mutex mutex;
        Text latest;
        bool posted = false;
    };
    std::shared_ptr<PendingProgress> m_progress = std::make_shared<PendingProgress>();
};

}  // namespace melvora
