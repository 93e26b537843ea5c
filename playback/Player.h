#pragma once

#include <chrono>
#include <filesystem>
#include <functional>

namespace melvora::playback {

enum class PlaybackStatus { Stopped, Playing, Paused };

// What a player is doing, and with which file.
struct PlaybackState {
    PlaybackStatus status = PlaybackStatus::Stopped;
    // The file that plays or is held; once stopped, the one that played last. Empty before the
    // first track has started.
    std::filesystem::path track;
    // How long `track` plays from start to end; zero when that is not known.
    std::chrono::microseconds length{0};

    friend bool operator==(const PlaybackState&, const PlaybackState&) = default;
};

// Plays MP3 files in the background, one at a time.
class Player {
public:
    virtual ~Player() = default;

    // Stops what plays, then starts `mp3File` once from its start and returns at once. A file
    // that cannot be played is passed over in silence.
    virtual void Play(const std::filesystem::path& mp3File) = 0;
    // Ends what plays or is held; nothing happens when nothing plays.
    virtual void Stop() = 0;
    // Holds the playing track where it is; nothing happens unless a track plays.
    virtual void Pause() = 0;
    // Goes on with a held track from where it was held; nothing happens unless one is held.
    virtual void Resume() = 0;

    [[nodiscard]] virtual PlaybackState State() const = 0;
    // `changed` runs after every change of State(), on the thread that made it: the caller's,
    // or the player's own when a track ends by itself. It must return quickly and must not call
    // the player. Replacing it (an empty function removes it) waits until a running call of the
    // one before has returned, so that one's owner may go afterwards.
    virtual void WhenStateChanges(std::function<void()> changed) = 0;
};

}  // namespace melvora::playback
