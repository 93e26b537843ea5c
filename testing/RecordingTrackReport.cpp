/*
 * Records TrackReport callbacks for tests: each question and event goes as one line into a single
 * ordered log through Record, the two questions are answered from the atomic flags the test set,
 * progress reports go only to their own list, and failures go both to the log and to their own
 * list. One mutex guards every list, and each accessor returns a copy taken under it.
 */
#include "testing/RecordingTrackReport.h"

#include <algorithm>

namespace melvora::testing {

namespace {

// Gives the name used in "failed <name>" lines; a value outside the listed ones prints as "?".
const char* NameOf(DownloadOutcome outcome) {
    switch (outcome) {
        case DownloadOutcome::Done:
            return "Done";
        case DownloadOutcome::Cancelled:
            return "Cancelled";
        case DownloadOutcome::InternetError:
            return "InternetError";
        case DownloadOutcome::CannotOpenUrl:
            return "CannotOpenUrl";
        case DownloadOutcome::AddressGone:
            return "AddressGone";
        case DownloadOutcome::CannotOpenLocalFile:
            return "CannotOpenLocalFile";
        case DownloadOutcome::ReadError:
            return "ReadError";
        case DownloadOutcome::WriteError:
            return "WriteError";
    }
    return "?";
}

}  // namespace

void RecordingTrackReport::PlayAddressFound(const Text& playAddress) {
    Record("address " + playAddress.str());
}

bool RecordingTrackReport::ResumeWanted() {
    // Logged before answering, so ResumeQuestions counts every time the question was asked.
    Record("resume?");
    return m_resume;
}

void RecordingTrackReport::DownloadProgressed(const Text& songName, int32_t contentLength,
                                              int32_t downloaded) {
    // Kept out of the event log; only Progresses() shows these reports.
    std::lock_guard lock(m_mutex);
    m_progresses.push_back(
        {.songName = songName, .contentLength = contentLength, .downloaded = downloaded});
}

void RecordingTrackReport::DownloadFailed(DownloadOutcome outcome) {
    // The event and the failure are stored under two separate locks, so a reader in between can
    // see the event without the failure.
    Record(std::string("failed ") + NameOf(outcome));
    std::lock_guard lock(m_mutex);
    m_failures.push_back(outcome);
}

void RecordingTrackReport::TrackDownloaded(const Text& trackFileName) {
    Record("downloaded " + trackFileName.str());
}

bool RecordingTrackReport::PlayAfterDownload() {
    Record("play?");
    return m_play;
}

void RecordingTrackReport::TrackPlaying(const Text& trackFileName) {
    Record("playing " + trackFileName.str());
}

std::vector<std::string> RecordingTrackReport::Events() {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<RecordingTrackReport::Progress> RecordingTrackReport::Progresses() {
    std::lock_guard lock(m_mutex);
    return m_progresses;
}

std::vector<DownloadOutcome> RecordingTrackReport::Failures() {
    std::lock_guard lock(m_mutex);
    return m_failures;
}

int RecordingTrackReport::ResumeQuestions() {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count(m_events.begin(), m_events.end(), "resume?"));
}

void RecordingTrackReport::Record(std::string event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

}  // namespace melvora::testing
