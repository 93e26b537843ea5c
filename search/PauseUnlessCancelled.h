#pragma once

#include <chrono>

#include "text/Cancellation.h"

namespace melvora {

// Waits `pause`, ending at once when `cancellation` is cancelled (before or during the wait).
// True when the whole pause passed, false when it was cancelled.
bool PauseUnlessCancelled(std::chrono::milliseconds pause, const CancellationToken& cancellation);

}  // namespace melvora
