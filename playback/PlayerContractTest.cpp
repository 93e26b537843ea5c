// The state every player reports and the calls that change it, checked alike for the real
// player (on SDL's dummy driver) and for the recording fake the other subsystems' tests use.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "playback/Mpg123SdlPlayer.h"
#include "playback/RecordingPlayer.h"
#include "testing/CaseName.h"
#include "testing/Eventually.h"

namespace melvora::playback {
namespace {

using testing::PrintTo;

// Long enough that no track of the table ends by itself before the table is through with it.
const std::filesystem::path kLongTone = MELVORA_TONE_4S_MP3;
// The second file lets a step tell a replacing Play from the earlier one by the track State()
// names. The real-player test also expects its length to read one second.
const std::filesystem::path kShortTone = MELVORA_TONE_1S_MP3;

// `name` becomes the first part of each generated test name. `make` builds a fresh player for
// every test, so no state carries over from one scenario to the next.
struct PlayerKind {
    const char* name;
    std::function<std::unique_ptr<Player>()> make;
};

// Play is split in two so that a step can say which file Perform hands to Play.
enum class Action { PlayLong, PlayShort, Stop, Pause, Resume };

// One call and the state expected the moment it returns. The check follows the call directly, so
// every player must have changed its state before the call returns.
struct Step {
    Action action;
    // The status expected right after the step's call.
    PlaybackStatus status;
    // The file State() names afterwards.
    const std::filesystem::path* track;
};

// The steps run in order on one player, so each expectation depends on the steps before it.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// A default-constructed path, equal to PlaybackState's `track` before any Play. It serves the
// scenario that never plays.
const std::filesystem::path kNoTrack;

// Steps point to these namespace-scope paths, which outlive every test. After a Stop the track
// stays the one that played last, and Resume on a stopped player leaves it there. In
// APlayReplacesAHeldTrack, Play from Paused goes straight to Playing and names kShortTone.
const Scenario kScenarios[] = {
    {"PlayPauseResumeStop",
     {{Action::PlayLong, PlaybackStatus::Playing, &kLongTone},
      {Action::Pause, PlaybackStatus::Paused, &kLongTone},
      {Action::Resume, PlaybackStatus::Playing, &kLongTone},
      {Action::Stop, PlaybackStatus::Stopped, &kLongTone}}},
    {"NothingToPauseResumeOrStop",
     {{Action::Pause, PlaybackStatus::Stopped, &kNoTrack},
      {Action::Resume, PlaybackStatus::Stopped, &kNoTrack},
      {Action::Stop, PlaybackStatus::Stopped, &kNoTrack}}},
    {"PauseTwiceResumeTwice",
     {{Action::PlayLong, PlaybackStatus::Playing, &kLongTone},
      {Action::Pause, PlaybackStatus::Paused, &kLongTone},
      {Action::Pause, PlaybackStatus::Paused, &kLongTone},
      {Action::Resume, PlaybackStatus::Playing, &kLongTone},
      {Action::Resume, PlaybackStatus::Playing, &kLongTone}}},
    {"StopWhileHeldThenResumeNothing",
     {{Action::PlayLong, PlaybackStatus::Playing, &kLongTone},
      {Action::Pause, PlaybackStatus::Paused, &kLongTone},
      {Action::Stop, PlaybackStatus::Stopped, &kLongTone},
      {Action::Resume, PlaybackStatus::Stopped, &kLongTone}}},
    {"APlayReplacesAHeldTrack",
     {{Action::PlayLong, PlaybackStatus::Playing, &kLongTone},
      {Action::Pause, PlaybackStatus::Paused, &kLongTone},
      {Action::PlayShort, PlaybackStatus::Playing, &kShortTone},
      {Action::Stop, PlaybackStatus::Stopped, &kShortTone}}},
};

// The parameter is one player kind paired with one scenario, so the two kinds and five scenarios
// give ten cases.
class PlayerContractTest : public ::testing::TestWithParam<std::tuple<PlayerKind, Scenario>> {
protected:
    // The variable is set before the test body builds the player, because SDL reads it when its
    // audio subsystem starts. The destructor removes it again.
    PlayerContractTest() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    ~PlayerContractTest() override { unsetenv("SDL_AUDIODRIVER"); }
};

void Perform(Player& player, Action action) {
    switch (action) {
        case Action::PlayLong:
            player.Play(kLongTone);
            break;
        case Action::PlayShort:
            player.Play(kShortTone);
            break;
        case Action::Stop:
            player.Stop();
            break;
        case Action::Pause:
            player.Pause();
            break;
        case Action::Resume:
            player.Resume();
            break;
    }
}

// For each step, a state that differs from the one before must raise the count. EXPECT_GT allows
// more than one call per change. A state that stays the same must leave the count exactly where it
// was.
TEST_P(PlayerContractTest, StateFollowsTheCallsAndEveryChangeIsTold) {
    const auto& [kind, scenario] = GetParam();
    const std::unique_ptr<Player> player = kind.make();
    // Atomic because the real player may call the function from its own thread.
    std::atomic<int> told{0};
    // The function holds `told` by reference, so it has to be removed before `told` goes out of
    // scope.
    player->WhenStateChanges([&told] { ++told; });

    for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
        // Failures then carry the index of the step that produced them.
        SCOPED_TRACE(i);
        const Step& step = scenario.steps[i];
        const PlaybackState before = player->State();
        const int toldBefore = told.load();

        Perform(*player, step.action);

        const PlaybackState after = player->State();
        EXPECT_EQ(after.status, step.status);
        EXPECT_EQ(after.track, *step.track);
        // The defaulted equality compares status, track and length, so a change in length alone
        // also counts as a change.
        if (after != before) {
            EXPECT_GT(told.load(), toldBefore) << "a change went untold";
        } else {
            EXPECT_EQ(told.load(), toldBefore) << "told of a change that was none";
        }
    }
    // Replacing the function waits for a call already running, so no call can reach `told` after
    // this line.
    player->WhenStateChanges({});
}

const PlayerKind kPlayers[] = {
    {"Mpg123Sdl", [] { return std::make_unique<Mpg123SdlPlayer>(); }},
    {"Recording", [] { return std::make_unique<RecordingPlayer>(); }},
};

// Each test is named from the kind and the scenario, as in Recording_PauseTwiceResumeTwice. Both
// names use only letters, so the joined name stays valid for gtest.
INSTANTIATE_TEST_SUITE_P(Table, PlayerContractTest,
                         ::testing::Combine(::testing::ValuesIn(kPlayers),
                                            ::testing::ValuesIn(kScenarios)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(RealPlayerStateTest, ATrackKnowsItsLengthAndEndingByItselfIsTold) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mpg123SdlPlayer player;
    std::atomic<int> told{0};
    player.WhenStateChanges([&told] { ++told; });

    // The length is expected right after Play returns, while the track is still playing.
    player.Play(kShortTone);
    // 44100 frames at 44.1 kHz.
    EXPECT_EQ(player.State().length, std::chrono::seconds(1));
    // The count is taken before the track ends, so only the ending by itself can raise it.
    const int toldWhilePlaying = told.load();
    player.WaitUntilFinished();

    EXPECT_EQ(player.State().status, PlaybackStatus::Stopped);
    EXPECT_EQ(player.State().track, kShortTone);
    // Told from the player's thread, just after the state changed.
    EXPECT_TRUE(testing::Eventually([&] { return told.load() > toldWhilePlaying; }));
    player.WhenStateChanges({});
    unsetenv("SDL_AUDIODRIVER");
}

TEST(RealPlayerStateTest, AFileThatCannotBePlayedLeavesThePlayerStopped) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Mpg123SdlPlayer player;
    std::atomic<int> told{0};
    player.WhenStateChanges([&told] { ++told; });

    player.Play("/nonexistent/song.mp3");

    // A default PlaybackState: Stopped, an empty track and zero length. No change took place, so
    // the count stays at zero.
    EXPECT_EQ(player.State(), PlaybackState{});
    EXPECT_EQ(told.load(), 0);
    player.WhenStateChanges({});
    unsetenv("SDL_AUDIODRIVER");
}

// Play moves Stopped to Playing, Pause moves it to Paused and the first EndTrack to Stopped, which
// makes three notifications. The second EndTrack finds the player already stopped and adds none.
// EndTrack is not logged, and Pause logs an empty file.
TEST(RecordingPlayerTest, EndTrackStopsWhatPlaysAndKeepsTheLog) {
    RecordingPlayer player;
    int told = 0;
    player.WhenStateChanges([&told] { ++told; });

    player.Play(kShortTone);
    player.Pause();
    player.EndTrack();
    player.EndTrack();

    EXPECT_EQ(player.State().status, PlaybackStatus::Stopped);
    EXPECT_EQ(told, 3);
    using Kind = RecordingPlayer::Call::Kind;
    EXPECT_EQ(player.Calls(),
              (std::vector<RecordingPlayer::Call>{{Kind::Play, kShortTone}, {Kind::Pause, {}}}));
}

}  // namespace
}  // namespace melvora::playback
