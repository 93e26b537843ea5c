#include "playback/Mpg123SdlPlayer.h"

#include <utility>
#include <vector>

#include "playback/Mp3Decoder.h"
#include "playback/SdlAudio.h"

namespace melvora::playback {

namespace {

// Small device buffers keep a stop (which waits for SDL to let go of the device) quick.
constexpr Uint16 kDeviceFrames = 1024;
constexpr std::size_t kDecodeFrames = 4096;
constexpr std::chrono::milliseconds kPollInterval{10};
// Decoding runs this far ahead of the sound, so a busy machine does not make it stutter.
constexpr int kQueuedSeconds = 1;

// What one play owns; destroyed on the player thread once playing ends, closing the device.
struct Session {
    Mp3Decoder decoder;
    sdl::AudioDevice device;
};

}  // namespace

Mpg123SdlPlayer::Mpg123SdlPlayer() = default;

Mpg123SdlPlayer::~Mpg123SdlPlayer() {
    std::lock_guard control(m_controlMutex);
    StopLocked();
    // m_audio goes after the thread, which used it, has been joined.
}

void Mpg123SdlPlayer::Play(const std::filesystem::path& mp3File) {
    std::lock_guard control(m_controlMutex);
    StopLocked();

    auto decoder = Mp3Decoder::Open(mp3File);
    if (!decoder) {
        return;
    }
    if (!m_audio) {
        m_audio = std::make_unique<sdl::AudioSubsystem>();
    }
    if (!m_audio->IsReady()) {
        return;
    }
    SDL_AudioSpec format{};
    format.freq = decoder->SampleRate();
    format.format = AUDIO_S16SYS;
    format.channels = static_cast<Uint8>(decoder->Channels());
    format.samples = kDeviceFrames;
    auto device = sdl::AudioDevice::Open(format);
    if (!device && m_audio->FallBackToDummy()) {
        // A driver that starts but has no device to open, as on a machine without sound.
        device = sdl::AudioDevice::Open(format);
    }
    if (!device) {
        return;
    }

    const int64_t frames = decoder->LengthInFrames();
    const std::chrono::microseconds length =
        frames > 0 ? std::chrono::microseconds(frames * 1'000'000 / decoder->SampleRate())
                   : std::chrono::microseconds(0);
    {
        std::lock_guard state(m_stateMutex);
        m_stopRequested = false;
        m_holdRequested = false;
        m_track = mp3File;
        m_length = length;
        m_playing.store(true, std::memory_order_release);
    }
    auto session = std::make_unique<Session>(Session{std::move(*decoder), std::move(*device)});
    m_thread = std::thread([this, session = std::move(session)]() mutable {
        PlayToEnd(session->decoder, session->device);
        session.reset();
        {
            std::lock_guard state(m_stateMutex);
            m_playing.store(false, std::memory_order_release);
            m_holdRequested = false;
            m_stateChanged.notify_all();
        }
        m_notifier.Notify();
    });
    m_notifier.Notify();
}

void Mpg123SdlPlayer::Stop() {
    std::lock_guard control(m_controlMutex);
    StopLocked();
}

void Mpg123SdlPlayer::Pause() {
    std::lock_guard control(m_controlMutex);
    if (RequestHold(true)) {
        m_notifier.Notify();
    }
}

void Mpg123SdlPlayer::Resume() {
    std::lock_guard control(m_controlMutex);
    if (RequestHold(false)) {
        m_notifier.Notify();
    }
}

bool Mpg123SdlPlayer::RequestHold(bool hold) {
    {
        std::lock_guard state(m_stateMutex);
        if (!m_playing.load(std::memory_order_acquire) || m_holdRequested == hold) {
            return false;
        }
        m_holdRequested = hold;
    }
    m_stateChanged.notify_all();
    return true;
}

PlaybackState Mpg123SdlPlayer::State() const {
    std::lock_guard state(m_stateMutex);
    PlaybackStatus status = PlaybackStatus::Stopped;
    if (m_playing.load(std::memory_order_acquire)) {
        status = m_holdRequested ? PlaybackStatus::Paused : PlaybackStatus::Playing;
    }
    return {.status = status, .track = m_track, .length = m_length};
}

void Mpg123SdlPlayer::WhenStateChanges(std::function<void()> changed) {
    m_notifier.Set(std::move(changed));
}

void Mpg123SdlPlayer::StopLocked() {
    {
        std::lock_guard state(m_stateMutex);
        m_stopRequested = true;
    }
    m_stateChanged.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void Mpg123SdlPlayer::WaitUntilFinished() {
    std::unique_lock state(m_stateMutex);
    m_stateChanged.wait(state, [this] { return !m_playing.load(std::memory_order_acquire); });
}

bool Mpg123SdlPlayer::WaitForRequest(std::chrono::milliseconds pause, bool& held) {
    std::unique_lock state(m_stateMutex);
    m_stateChanged.wait_for(state, pause,
                            [&] { return m_stopRequested || m_holdRequested != held; });
    held = m_holdRequested;
    return !m_stopRequested;
}

void Mpg123SdlPlayer::PlayToEnd(Mp3Decoder& decoder, sdl::AudioDevice& device) {
    const std::size_t bytesPerSecond =
        static_cast<std::size_t>(decoder.SampleRate()) * decoder.BytesPerFrame() * kQueuedSeconds;
    std::vector<std::byte> buffer(kDecodeFrames * decoder.BytesPerFrame());
    // The device sounds once decoding has got ahead of it (or the whole file is queued), and
    // not while the track is held; held, it keeps what is queued for the moment it goes on.
    bool started = false;
    bool held = false;
    bool sounding = false;
    const auto followRequest = [&] {
        const bool shouldSound = started && !held;
        if (shouldSound != sounding) {
            sounding = shouldSound;
            if (sounding) {
                device.Resume();
            } else {
                device.Pause();
            }
        }
    };
    for (;;) {
        const bool aheadEnough = device.QueuedBytes() >= bytesPerSecond;
        started = started || aheadEnough;
        followRequest();
        if (!WaitForRequest(aheadEnough ? kPollInterval : std::chrono::milliseconds(0), held)) {
            return;
        }
        if (aheadEnough) {
            continue;
        }
        const std::size_t decoded = decoder.Read(buffer);
        if (decoded == 0) {
            break;
        }
        if (!device.Queue(buffer.data(), static_cast<Uint32>(decoded))) {
            return;
        }
    }
    started = true;
    // The track is over once SDL has taken the last samples; closing the device lets them out.
    do {
        followRequest();
    } while (device.QueuedBytes() > 0 && WaitForRequest(kPollInterval, held));
}

}  // namespace melvora::playback
