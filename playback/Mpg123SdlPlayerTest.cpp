#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

#include "playback/Mp3Decoder.h"
#include "playback/Mpg123SdlPlayer.h"
#include "testing/DownloadReplies.h"
#include "testing/Eventually.h"
#include "testing/PlayedSound.h"

namespace melvora::playback {
namespace {

using namespace melvora::testing;

const std::filesystem::path kOneSecondTone = MELVORA_TONE_1S_MP3;
const std::filesystem::path kFourSecondTone = MELVORA_TONE_4S_MP3;

// True while a descriptor of this process refers to `file`. SDL's disk driver keeps its output
// open exactly as long as the device it plays for, so once it is closed nothing can add to it.
bool IsOpenInThisProcess(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(file, error);
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) == wanted) {
            return true;
        }
    }
    return false;
}

// The stretch `output` holds from its first sound to the end of its sound, with a run of at least
// `minimumHold` zero bytes in it split off: `before` the run and `after` it.
struct HeldSound {
    std::string_view before;
    std::string_view after;
};

// The track once, from its start to its end, held once for at least `minimumHold` bytes of
// silence somewhere in its middle. The track's own quiet moments are far shorter than that.
::testing::AssertionResult IsTrackHeldOnce(const std::string& output, const std::string& decoded,
                                           std::size_t minimumHold) {
    const std::string_view sound(output);
    const auto first = sound.find_first_not_of('\0');
    const auto last = sound.find_last_not_of('\0');
    const auto hold = sound.find(std::string(minimumHold, '\0'), first);
    if (first == std::string_view::npos || hold == std::string_view::npos || hold > last) {
        return ::testing::AssertionFailure() << "no held stretch between sounds";
    }
    const auto resumed = sound.find_first_not_of('\0', hold);
    const std::string_view before = sound.substr(first, hold - first);
    const std::string_view after = sound.substr(resumed, last + 1 - resumed);

    std::string_view track(decoded);
    track.remove_prefix(std::min(track.find_first_not_of('\0'), track.size()));
    track = track.substr(0, track.find_last_not_of('\0') + 1);
    if (!track.starts_with(before) || !track.ends_with(after) ||
        before.size() + after.size() > track.size()) {
        return ::testing::AssertionFailure()
               << before.size() << " bytes before and " << after.size()
               << " after the hold are not the start and the end of the " << track.size()
               << " bytes of the track";
    }
    const std::string_view between =
        track.substr(before.size(), track.size() - before.size() - after.size());
    if (between.find_first_not_of('\0') != std::string_view::npos) {
        return ::testing::AssertionFailure() << "the hold lost " << between.size() << " bytes";
    }
    return ::testing::AssertionSuccess();
}

// SDL's "disk" driver writes what would be played into a file, at the pace of real sound.
class Mpg123SdlPlayerTest : public ::testing::Test {
protected:
    // Where the next device opened writes its sound.
    std::filesystem::path SendSoundTo(const std::string& name) {
        const auto file = m_folder.Path() / name;
        DiskAudio::SendSoundTo(file);
        return file;
    }

    DiskAudio m_audio;
    ScratchFolder m_folder;
};

TEST_F(Mpg123SdlPlayerTest, TheDecoderYieldsExactlyTheSamplesOfTheFile) {
    int64_t lengthInFrames = 0;
    std::size_t bytesPerFrame = 0;
    const std::string decoded = DecodeWhole(kOneSecondTone, &lengthInFrames, &bytesPerFrame);
    ASSERT_EQ(bytesPerFrame, 4U);  // 16-bit stereo
    EXPECT_EQ(static_cast<int64_t>(decoded.size() / bytesPerFrame), lengthInFrames);
    // One second at 44.1 kHz, the encoder's padding removed.
    EXPECT_EQ(lengthInFrames, 44100);
}

TEST_F(Mpg123SdlPlayerTest, PlaysTheWholeFileOnceFromItsStart) {
    int64_t lengthInFrames = 0;
    std::size_t bytesPerFrame = 0;
    const std::string decoded = DecodeWhole(kOneSecondTone, &lengthInFrames, &bytesPerFrame);
    const auto sound = SendSoundTo("sound.raw");
    Mpg123SdlPlayer player;

    player.Play(kOneSecondTone);
    EXPECT_TRUE(player.IsPlaying());
    player.WaitUntilFinished();

    const std::string output = ReadWholeFile(sound);
    EXPECT_GE(static_cast<int64_t>(output.size() / bytesPerFrame), lengthInFrames);
    EXPECT_TRUE(IsTrackWithSilenceAround(output, decoded));
}

TEST_F(Mpg123SdlPlayerTest, ASecondPlayReplacesTheFirst) {
    const std::string longTrack = DecodeWhole(kFourSecondTone);
    const std::string shortTrack = DecodeWhole(kOneSecondTone);
    const auto firstSound = SendSoundTo("first.raw");
    Mpg123SdlPlayer player;

    player.Play(kFourSecondTone);
    const auto secondSound = SendSoundTo("second.raw");
    player.Play(kOneSecondTone);
    // The first track's device is closed by now: its sound does not grow any more.
    EXPECT_FALSE(IsOpenInThisProcess(firstSound));
    const std::string firstOutput = ReadWholeFile(firstSound);
    player.WaitUntilFinished();

    EXPECT_EQ(ReadWholeFile(firstSound), firstOutput);
    EXPECT_TRUE(IsBeginningOf(firstOutput, longTrack));
    EXPECT_LT(firstOutput.size(), longTrack.size());
    EXPECT_TRUE(IsTrackWithSilenceAround(ReadWholeFile(secondSound), shortTrack));
}

TEST_F(Mpg123SdlPlayerTest, StopEndsThePlayingTrack) {
    const std::string longTrack = DecodeWhole(kFourSecondTone);
    const auto sound = SendSoundTo("sound.raw");
    Mpg123SdlPlayer player;

    player.Play(kFourSecondTone);
    ASSERT_TRUE(IsOpenInThisProcess(sound));
    player.Stop();

    EXPECT_FALSE(player.IsPlaying());
    // The device is closed, and with it the sound: what it holds now is all it will hold.
    EXPECT_FALSE(IsOpenInThisProcess(sound));
    const std::string output = ReadWholeFile(sound);
    EXPECT_TRUE(IsBeginningOf(output, longTrack));
    EXPECT_LT(output.size(), longTrack.size());
}

TEST_F(Mpg123SdlPlayerTest, AHeldTrackSoundsSilenceAndGoesOnWhereItWasHeld) {
    const std::string track = DecodeWhole(kOneSecondTone);
    // A tenth of a second of 16-bit stereo at 44.1 kHz.
    constexpr std::size_t kLongHold = 4410 * 4;
    // What a device may still take of the track after the hold was asked for: a buffer or two.
    constexpr std::size_t kInFlight = 2 * 1024 * 4;
    const auto sound = SendSoundTo("sound.raw");
    Mpg123SdlPlayer player;

    player.Play(kOneSecondTone);
    ASSERT_TRUE(Eventually(
        [&] { return ReadWholeFile(sound).find_first_not_of('\0') != std::string::npos; }));
    player.Pause();
    EXPECT_EQ(player.State().status, PlaybackStatus::Paused);
    const std::size_t heldAt = ReadWholeFile(sound).size();
    ASSERT_TRUE(
        Eventually([&] { return ReadWholeFile(sound).size() >= heldAt + kInFlight + kLongHold; }));
    EXPECT_TRUE(player.IsPlaying());
    player.Resume();
    EXPECT_EQ(player.State().status, PlaybackStatus::Playing);
    player.WaitUntilFinished();

    EXPECT_TRUE(IsTrackHeldOnce(ReadWholeFile(sound), track, kLongHold));
}

TEST_F(Mpg123SdlPlayerTest, StopEndsAHeldTrack) {
    const auto sound = SendSoundTo("sound.raw");
    Mpg123SdlPlayer player;

    player.Play(kFourSecondTone);
    player.Pause();
    player.Stop();

    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(IsOpenInThisProcess(sound));
    EXPECT_EQ(player.State().status, PlaybackStatus::Stopped);
}

TEST_F(Mpg123SdlPlayerTest, StopWithNothingPlayingAndUnplayableFilesDoNothing) {
    const auto notMp3 = m_folder.Path() / "noise.mp3";
    WriteWholeFile(notMp3, "this is no audio at all");
    SendSoundTo("sound.raw");
    Mpg123SdlPlayer player;

    player.Stop();
    player.Play(m_folder.Path() / "missing.mp3");
    EXPECT_FALSE(player.IsPlaying());
    player.Play(notMp3);
    EXPECT_FALSE(player.IsPlaying());
    player.Stop();
}

TEST_F(Mpg123SdlPlayerTest, WithoutASoundDeviceItPlaysIntoTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Mpg123SdlPlayer player;

    player.Play(kOneSecondTone);

    EXPECT_TRUE(player.IsPlaying());
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "dummy");
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

}  // namespace
}  // namespace melvora::playback
