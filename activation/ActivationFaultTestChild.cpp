// The child of ActivationWriteFailureTest: one activation of the address argv[1] as the song "X"
// into the music folder argv[2], while this process may write no file past argv[3] bytes (as a
// full disk would stop it). It prints the outcome's number, everything the window was told, one
// event a line, then how many tracks were played; the exit code says whether all of that got
// out.

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "activation/ActivateTrack.h"
#include "playback/RecordingPlayer.h"
#include "testing/RecordingTrackReport.h"

int main(int argc, char** argv) {
    using namespace melvora;
    if (argc != 4) {
        return 2;
    }
    // A write past the limit then fails with EFBIG instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = std::strtoull(argv[3], nullptr, 10);
    const rlimit limit{bytes, bytes};
    if (bytes == 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        return 3;
    }

    testing::RecordingTrackReport report;
    playback::RecordingPlayer player;
    const DownloadOutcome outcome = activation::ActivateTrack(
        {.songName = Text("X"), .playAddress = Text(std::string_view(argv[1]))}, argv[2], player,
        report);

    std::string lines = "outcome:" + std::to_string(static_cast<int>(outcome)) + "\n";
    for (const std::string& event : report.Events()) {
        lines += event + "\n";
    }
    lines += "plays:" + std::to_string(player.Calls().size()) + "\n";
    const bool sent = std::fwrite(lines.data(), 1, lines.size(), stdout) == lines.size() &&
                      std::fflush(stdout) == 0;
    return sent ? 0 : 1;
}
