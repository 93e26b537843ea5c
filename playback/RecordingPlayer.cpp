/*
 * Each Player call goes through Record, which appends the call to the log and moves the status on
 * by a small function, all under one mutex. It then notifies the watcher after the mutex is let
 * go, and only when the whole state differs. EndTrack only sets the status to Stopped and writes
 * no log entry. State and Calls hand out copies taken under the same mutex.
 */
#include "playback/RecordingPlayer.h"

#include <utility>

namespace melvora::playback {

void RecordingPlayer::Play(const std::filesystem::path& mp3File) {
    // Only Play names a file. The other calls pass an empty one, so the track stays as it was.
    Record({.kind = Call::Kind::Play, .file = mp3File},
           [](PlaybackStatus) { return PlaybackStatus::Playing; });
}

void RecordingPlayer::Stop() {
    Record({.kind = Call::Kind::Stop, .file = {}},
           [](PlaybackStatus) { return PlaybackStatus::Stopped; });
}

void RecordingPlayer::Pause() {
    Record({.kind = Call::Kind::Pause, .file = {}}, [](PlaybackStatus status) {
        // Only Playing is held, so a second Pause is logged but changes nothing and tells no one.
        return status == PlaybackStatus::Playing ? PlaybackStatus::Paused : status;
    });
}

void RecordingPlayer::Resume() {
    Record({.kind = Call::Kind::Resume, .file = {}}, [](PlaybackStatus status) {
        return status == PlaybackStatus::Paused ? PlaybackStatus::Playing : status;
    });
}

void RecordingPlayer::EndTrack() {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // The status alone decides, because EndTrack never touches the track.
        changed = m_state.status != PlaybackStatus::Stopped;
        m_state.status = PlaybackStatus::Stopped;
    }
    if (changed) {
        m_notifier.Notify();
    }
}

// Captureless lambdas convert to this plain function pointer.
void RecordingPlayer::Record(Call call, PlaybackStatus (*next)(PlaybackStatus)) {
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        PlaybackState state = m_state;
        state.status = next(state.status);
        // An empty file keeps the last track, which lets Stop leave the stopped track in place.
        if (!call.file.empty()) {
            state.track = call.file;
        }
        // Play of the file that already plays, while Playing, changes nothing; it is logged but
        // tells no one.
        changed = state != m_state;
        m_state = std::move(state);
        m_calls.push_back(std::move(call));
    }
    if (changed) {
        // Runs outside m_mutex; the notifier takes its own lock.
        m_notifier.Notify();
    }
}

PlaybackState RecordingPlayer::State() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

void RecordingPlayer::WhenStateChanges(std::function<void()> changed) {
    m_notifier.Set(std::move(changed));
}

std::vector<RecordingPlayer::Call> RecordingPlayer::Calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

}  // namespace melvora::playback
