#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <vector>

#include "playback/Player.h"
#include "playback/StateChangeNotifier.h"

namespace melvora::playback {

// A player that keeps a log of its calls instead of making sound, for tests of the code that
// drives playback. Its state follows the calls as a real player's would, every track playing
// until it is stopped, replaced or ended with EndTrack.
class RecordingPlayer : public Player {
public:
    struct Call {
        enum class Kind { Play, Stop, Pause, Resume } kind;
        std::filesystem::path file;
        friend bool operator==(const Call&, const Call&) = default;
    };

    void Play(const std::filesystem::path& mp3File) override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    [[nodiscard]] PlaybackState State() const override;
    void WhenStateChanges(std::function<void()> changed) override;

    // The track that plays or is held comes to its end by itself.
    void EndTrack();

    [[nodiscard]] std::vector<Call> Calls();

private:
    // Logs the call and moves the status on by `next`, and to the call's file when it names
    // one; tells the watcher when that changed anything.
    void Record(Call call, PlaybackStatus (*next)(PlaybackStatus));

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    PlaybackState m_state;
    StateChangeNotifier m_notifier;
};

}  // namespace melvora::playback
