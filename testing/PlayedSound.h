#pragma once

// What the player tests compare: the samples of a whole MP3 file and what SDL's "disk" audio
// driver wrote while it played.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace melvora::testing {

// Every sample the decoder gives for the file, as raw bytes; empty when it cannot be decoded.
std::string DecodeWhole(const std::filesystem::path& file, int64_t* lengthInFrames = nullptr,
                        std::size_t* bytesPerFrame = nullptr);

// The device's output is silence, the decoded samples once, and silence again.
::testing::AssertionResult IsTrackWithSilenceAround(const std::string& output,
                                                    const std::string& decoded);

// What `output` holds after its leading silence is a stretch of `decoded`, as a track stopped
// early leaves it.
::testing::AssertionResult IsBeginningOf(const std::string& output, const std::string& decoded);

// Sends the sound of every audio device opened from now on into a file, at the pace of real
// sound, for as long as it lives.
class DiskAudio {
public:
    DiskAudio();
    ~DiskAudio();
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // Where the next device opened writes its sound.
    static void SendSoundTo(const std::filesystem::path& file);
};

}  // namespace melvora::testing
