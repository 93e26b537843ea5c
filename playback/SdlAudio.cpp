/*
 * AudioSubsystem starts SDL's audio for its lifetime and, when that fails, retries once on the
 * dummy driver. It quits the subsystem only if it was started. AudioDevice owns one device id,
 * with 0 standing for none, and closes it in its destructor and in move assignment. A moved-from
 * device holds 0. Queue, QueuedBytes, Pause and Resume pass straight through to SDL's queued-audio
 * calls.
 */
#include "playback/SdlAudio.h"

#include <cstdlib>
#include <utility>

namespace melvora::playback::sdl {

namespace {
constexpr const char* kDummyDriver = "dummy";
}

AudioSubsystem::AudioSubsystem() {
    // The program has its own signal handling; SDL must not take over SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    m_ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!m_ready) {
        // The result is not checked here; IsReady reports it.
        FallBackToDummy();
    }
}

AudioSubsystem::~AudioSubsystem() {
    if (m_ready) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioSubsystem::FallBackToDummy() {
    // The flag makes the fallback one-shot. A second call returns false even when the subsystem is
    // ready.
    if (m_onDummy) {
        return false;
    }
    m_onDummy = true;
    // The running subsystem has to quit first, so that starting it again reads the new driver.
    if (m_ready) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // SDL picks its driver from the environment when the subsystem starts.
    setenv("SDL_AUDIODRIVER", kDummyDriver, 1);
    m_ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return m_ready;
}

std::optional<AudioDevice> AudioDevice::Open(const SDL_AudioSpec& format) {
    SDL_AudioSpec obtained{};
    // A null name opens the default device. With zero allowed changes, SDL converts the requested
    // format itself, so `obtained` is not kept.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &format, &obtained, 0);
    if (id == 0) {
        return std::nullopt;
    }
    return AudioDevice(id, format);
}

AudioDevice::~AudioDevice() {
    if (m_id != 0) {
        SDL_CloseAudioDevice(m_id);
    }
}

AudioDevice::AudioDevice(AudioDevice&& other) noexcept
    : m_id(std::exchange(other.m_id, 0)), m_format(other.m_format) {}

AudioDevice& AudioDevice::operator=(AudioDevice&& other) noexcept {
    // Without this guard, a self-move would close the device it keeps.
    if (this != &other) {
        if (m_id != 0) {
            SDL_CloseAudioDevice(m_id);
        }
        m_id = std::exchange(other.m_id, 0);
        m_format = other.m_format;
    }
    return *this;
}

bool AudioDevice::Queue(const void* samples, Uint32 byteCount) {
    // SDL returns 0 on success.
    return SDL_QueueAudio(m_id, samples, byteCount) == 0;
}

Uint32 AudioDevice::QueuedBytes() const {
    return SDL_GetQueuedAudioSize(m_id);
}

void AudioDevice::Resume() {
    SDL_PauseAudioDevice(m_id, 0);
}

void AudioDevice::Pause() {
    SDL_PauseAudioDevice(m_id, 1);
}

}  // namespace melvora::playback::sdl
