// The child of DownloadWriteFailureTest: one activation of the address argv[1] as the song "X"
// into the music folder argv[2], while this process may write no file past argv[3] bytes (as a
// full disk would stop it). It prints everything the window was told, one GBK text a line, then
// how many tracks were played; the exit code says whether all of that got out.

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "download/ActivateTrack.h"
#include "playback/RecordingPlayer.h"
#include "testing/InMemoryControls.h"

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

    testing::InMemoryControls controls;
    playback::RecordingPlayer player;
    const int32_t row = controls.AppendRow();
    controls.SetCellText(row, 0, "X");
    controls.SetCellText(row, 4, Text(std::string_view(argv[1])));
    controls.SetSelection(row);
    download::ActivateTrack(controls, argv[2], player);

    std::string report;
    for (const auto& message : controls.Messages()) {
        report += "message:" + message.text.str() + "\n";
    }
    for (const auto& text : controls.StatusHistory(1)) {
        report += "status:" + text.str() + "\n";
    }
    report += "plays:" + std::to_string(player.Calls().size()) + "\n";
    const bool sent = std::fwrite(report.data(), 1, report.size(), stdout) == report.size() &&
                      std::fflush(stdout) == 0;
    return sent ? 0 : 1;
}
