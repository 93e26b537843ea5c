#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "playback/Player.h"
#include "playback/StateChangeNotifier.h"

namespace melvora::playback {

namespace sdl {
class AudioSubsystem;
class AudioDevice;
}  // namespace sdl
class Mp3Decoder;

// Decodes with libmpg123 and plays through SDL2 on a thread of its own. Without a sound device
// it plays into SDL's dummy driver. Play, Stop, Pause and Resume may come from different threads.
class Mpg123SdlPlayer : public Player {
public:
    Mpg123SdlPlayer();
    ~Mpg123SdlPlayer() override;
    Mpg123SdlPlayer(const Mpg123SdlPlayer&) = delete;
    Mpg123SdlPlayer& operator=(const Mpg123SdlPlayer&) = delete;

    void Play(const std::filesystem::path& mp3File) override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    [[nodiscard]] PlaybackState State() const override;
    void WhenStateChanges(std::function<void()> changed) override;

    // True from a successful start until the track has played to its end or was stopped, also
    // while it is held.
    [[nodiscard]] bool IsPlaying() const { return m_playing.load(std::memory_order_acquire); }
    // Blocks until nothing plays.
    void WaitUntilFinished();

private:
    void PlayToEnd(Mp3Decoder& decoder, sdl::AudioDevice& device);
    // Sleeps up to `pause`, waking early when a stop is asked for or when holding is asked for
    // or given up unlike `held` says; then sets `held` to what is asked. False for a stop.
    bool WaitForRequest(std::chrono::milliseconds pause, bool& held);
    void StopLocked();
    // Asks the playing thread to hold or go on; false when nothing plays or it already does so.
    bool RequestHold(bool hold);

    // Serialises Play and Stop with each other.
    std::mutex m_controlMutex;
    std::unique_ptr<sdl::AudioSubsystem> m_audio;
    std::thread m_thread;

    mutable std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_stopRequested = false;
    bool m_holdRequested = false;
    std::atomic<bool> m_playing{false};
    std::filesystem::path m_track;
    std::chrono::microseconds m_length{0};

    StateChangeNotifier m_notifier;
};

}  // namespace melvora::playback
