/*
 * Runs one activation from start to finish with the real player. A loopback server serves a
 * one-second MP3 tone, and ActivateTrack downloads it into a scratch music folder and plays it.
 * The test then checks the saved file against the served bytes and the captured sound against the
 * decoded tone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "activation/ActivateTrack.h"
#include "playback/Mpg123SdlPlayer.h"
#include "testing/DownloadReplies.h"
#include "testing/LoopbackServer.h"
#include "testing/PlayedSound.h"
#include "testing/RecordingTrackReport.h"

namespace melvora::activation {
namespace {

using namespace melvora::testing;

const std::filesystem::path kOneSecondTone = MELVORA_TONE_1S_MP3;

// The whole way of a double-click with the real player: the served MP3 is downloaded, and what
// the sound device receives is exactly that track.
TEST(ActivatedPlaybackTest, AnActivatedTrackIsDownloadedAndPlayed) {
    const std::string mp3 = ReadWholeFile(kOneSecondTone);
    // An empty tone would make the byte comparisons below prove nothing, so the test stops here.
    ASSERT_FALSE(mp3.empty());
    LoopbackServer server;
    Reply reply;
    reply.body = mp3;
    server.Enqueue(reply);
    ScratchFolder folder;
    const auto music = folder.Path() / "MP3";
    std::filesystem::create_directory(music);
    DiskAudio audio;
    const auto sound = folder.Path() / "sound.raw";
    DiskAudio::SendSoundTo(sound);
    RecordingTrackReport report;
    playback::Mpg123SdlPlayer player;

    const DownloadOutcome outcome =
        ActivateTrack({.songName = Text("tone"), .playAddress = Text(server.Url("/tone.mp3"))},
                      music, player, report);
    // With no services given, ActivateTrack returns right after asking the player to play, so the
    // test waits for playback to end before reading the sound file.
    player.WaitUntilFinished();

    EXPECT_EQ(outcome, DownloadOutcome::Done);
    // Without services there is no lyrics step, so announcing the play is the last thing the
    // report hears.
    EXPECT_EQ(report.Events().back(), "playing tone.mp3");
    EXPECT_EQ(ReadWholeFile(music / "tone.mp3"), mp3);
    EXPECT_TRUE(IsTrackWithSilenceAround(ReadWholeFile(sound), DecodeWhole(kOneSecondTone)));
}

}  // namespace
}  // namespace melvora::activation
