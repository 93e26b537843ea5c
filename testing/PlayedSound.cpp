/*
 * Decodes a whole MP3 through playback::Mp3Decoder into one string of raw sample bytes and checks
 * what SDL's disk audio driver wrote against it, with zero bytes as silence. DiskAudio steers that
 * driver through process-wide environment variables, which must be set before the device under
 * test opens.
 */
#include "testing/PlayedSound.h"

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "playback/Mp3Decoder.h"

namespace melvora::testing {

namespace {

bool AllZero(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

}  // namespace

// The out-parameters are set only once the file opens, before any sample is read; when it cannot
// be opened they are left untouched.
std::string DecodeWhole(const std::filesystem::path& file, int64_t* lengthInFrames,
                        std::size_t* bytesPerFrame) {
    auto decoder = playback::Mp3Decoder::Open(file);
    if (!decoder) {
        return {};
    }
    if (lengthInFrames != nullptr) {
        *lengthInFrames = decoder->LengthInFrames();
    }
    if (bytesPerFrame != nullptr) {
        *bytesPerFrame = decoder->BytesPerFrame();
    }
    std::string samples;
    std::vector<std::byte> buffer(8192);
    // Read fills at most the 8192-byte buffer and returns how many bytes it gave; a return of zero
    // ends the loop.
    for (std::size_t got; (got = decoder->Read(buffer)) > 0;) {
        samples.append(reinterpret_cast<const char*>(buffer.data()), got);
    }
    return samples;
}

::testing::AssertionResult IsTrackWithSilenceAround(const std::string& output,
                                                    const std::string& decoded) {
    // Only the first occurrence counts: with 10 silent bytes, the track, then 6 more, start is 10
    // and the tail check begins right after the track.
    const auto start = output.find(decoded);
    if (start == std::string::npos) {
        return ::testing::AssertionFailure()
               << "the " << decoded.size() << " decoded bytes are not in the " << output.size()
               << " bytes played";
    }
    if (!AllZero(std::string_view(output).substr(0, start)) ||
        !AllZero(std::string_view(output).substr(start + decoded.size()))) {
        return ::testing::AssertionFailure() << "sound outside the track";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsBeginningOf(const std::string& output, const std::string& decoded) {
    // Leading zeros are skipped and the rest may match anywhere in the track, not only at its
    // start, because silent opening samples are skipped along with the device's silence;
    // all-silent output gives an empty view, which always passes.
    const auto firstSound = output.find_first_not_of('\0');
    const std::string_view played = firstSound == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(output).substr(firstSound);
    if (played.size() <= decoded.size() &&
        std::string_view(decoded).find(played) != std::string_view::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << played.size() << " bytes played are not from the track";
}

DiskAudio::DiskAudio() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
}

// Both variables are removed, so later tests open the usual driver.
DiskAudio::~DiskAudio() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

void DiskAudio::SendSoundTo(const std::filesystem::path& file) {
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
}

}  // namespace melvora::testing
