#pragma once

#include <cstdint>
#include <filesystem>

#include "activation/TrackRequest.h"
#include "activation/TrackServices.h"
#include "playback/Player.h"
#include "report/DownloadOutcome.h"
#include "report/TrackReport.h"
#include "text/Cancellation.h"
#include "text/Text.h"

namespace melvora::activation {

// The double-click on a row of the result list: downloads the song's address into
// `musicFolder` as "<song>.mp3" (through "<song>.mp3.tmp", offering to resume one that is
// there), reports completion and, when the window says so, plays it.
//
// With `services`, a row without an address gets one from the other sources first, and an
// address the server refuses as expired is looked up once more; every address found is
// reported. Once the song is complete (and playing, when it plays) its lyrics are written
// beside it as "<song>.lrc" when any are found; no lyrics is no failure.
//
// Everything it asks or tells the window goes through `report`, so it may run on a worker
// thread. At most one may run at a time. `cancellation` ends a running download quietly: the
// activation then stops as after a failure, without a word. Returns how the download ended.
DownloadOutcome ActivateTrack(const TrackRequest& track, const std::filesystem::path& musicFolder,
                              playback::Player& player, TrackReport& report,
                              const CancellationToken* cancellation = nullptr,
                              const TrackServices* services = nullptr);

// The stop button: ends the playing track. The status bar is left as it is.
void StopPlayback(playback::Player& player);

}  // namespace melvora::activation
