#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "activation/ActivateTrack.h"
#include "playback/RecordingPlayer.h"
#include "testing/DownloadReplies.h"
#include "testing/LoopbackServer.h"
#include "testing/RecordingTrackReport.h"

extern char** environ;

namespace melvora::activation {
namespace {

using testing::LoopbackServer;
using testing::RecordingTrackReport;
using testing::Reply;
using namespace melvora::testing;

struct ChildOutput {
    // As waitpid reports it; -1 when the child could not be started.
    int status = -1;
    std::string output;
};

// Runs `arguments` as a program of its own (spawned, never forked, since the loopback server's
// threads run here) and collects what it writes to its standard output.
ChildOutput RunChild(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    ChildOutput result;
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
            result.output.append(buffer, static_cast<std::size_t>(got));
        }
        if (waitpid(child, &result.status, 0) != child) {
            result.status = -1;
        }
    }
    close(channel[0]);
    return result;
}

Reply BodyReply(const std::string& body, std::size_t from, std::optional<std::size_t> cut) {
    Reply reply;
    if (from > 0) {
        reply.status = 206;
        reply.reason = "Partial Content";
        reply.headers = {{"Content-Range", "bytes " + std::to_string(from) + "-" +
                                               std::to_string(body.size() - 1) + "/" +
                                               std::to_string(body.size())}};
    }
    reply.body = body.substr(from);
    reply.cutAfterBodyBytes = cut;
    return reply;
}

// Downloads that break off at random places and are resumed, through the whole activation,
// until every one is complete: each must end byte for byte as served.
TEST(ActivationFaultMatrixTest, RandomDropsResumedUntilDoneEndByteIdentical) {
    constexpr int kDownloads = 50;
    constexpr std::size_t kBodySize = 200 * 1024;
    std::mt19937 random(20261211);
    ScratchFolder folder;
    const auto music = folder.Path() / "MP3";
    std::filesystem::create_directory(music);
    LoopbackServer server;
    playback::RecordingPlayer player;

    int totalDrops = 0;
    for (int download = 0; download < kDownloads; ++download) {
        SCOPED_TRACE("download " + std::to_string(download));
        const std::string body = MakeBody(kBodySize, static_cast<uint32_t>(download));
        const std::string name = "track" + std::to_string(download);
        RecordingTrackReport report;
        report.AnswerPlayAfterDownloadWith(false);
        const TrackRequest track{.songName = Text(name),
                                 .playAddress = Text(server.Url("/" + name + ".mp3"))};

        const int drops = 1 + static_cast<int>(random() % 3);
        std::size_t have = 0;
        for (int attempt = 0; attempt <= drops; ++attempt) {
            std::optional<std::size_t> cut;
            if (attempt < drops) {
                const std::size_t remaining = kBodySize - have;
                cut = std::uniform_int_distribution<std::size_t>(0, remaining - 1)(random);
            }
            server.Enqueue(BodyReply(body, have, cut));
            const DownloadOutcome outcome = ActivateTrack(track, music, player, report);
            EXPECT_EQ(outcome, cut ? DownloadOutcome::ReadError : DownloadOutcome::Done);
            if (cut) {
                have += *cut;
                ASSERT_EQ(ReadWholeFile(music / (name + ".mp3.tmp")), body.substr(0, have));
                ++totalDrops;
            }
        }

        EXPECT_EQ(ReadWholeFile(music / (name + ".mp3")), body);
        EXPECT_FALSE(std::filesystem::exists(music / (name + ".mp3.tmp")));
        // One failed read per drop, and a question before every attempt after the first.
        EXPECT_EQ(report.Failures(), std::vector<DownloadOutcome>(static_cast<std::size_t>(drops),
                                                                  DownloadOutcome::ReadError));
        EXPECT_EQ(report.ResumeQuestions(), drops);
        EXPECT_THAT(report.Events(), ::testing::Contains("downloaded " + name + ".mp3"));
    }
    EXPECT_GE(totalDrops, kDownloads);
}

// A write that fails (here: past the process's file size limit, as a full disk would) ends the
// download as a failed write, keeping what was written, and nothing is reported as done. The
// limit applies to a whole process, so the activation runs in a child program of its own.
TEST(ActivationWriteFailureTest, AFailedWriteIsReportedAndNothingCompletes) {
    constexpr std::size_t kFileSizeLimit = 50000;
    ScratchFolder folder;
    const auto music = folder.Path() / "MP3";
    std::filesystem::create_directory(music);
    LoopbackServer server;
    const std::string body = MakeBody(200000, 99);
    server.Enqueue(BodyReply(body, 0, std::nullopt));

    const ChildOutput child = RunChild({MELVORA_ACTIVATION_FAULT_CHILD, server.Url("/x.mp3"),
                                        music.string(), std::to_string(kFileSizeLimit)});
    ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
    EXPECT_EQ(child.output,
              "outcome:" + std::to_string(static_cast<int>(DownloadOutcome::WriteError)) +
                  "\nfailed WriteError\nplays:0\n");
    EXPECT_EQ(ReadWholeFile(music / "X.mp3.tmp"), body.substr(0, kFileSizeLimit));
    EXPECT_FALSE(std::filesystem::exists(music / "X.mp3"));
}

}  // namespace
}  // namespace melvora::activation
