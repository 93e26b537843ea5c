#pragma once

#include "text/Text.h"

namespace melvora {

// The program-wide state, created at start-up and released at shut-down once no search task
// runs any more. The search tasks run one after another, so `lastResponseText` is never shared.
struct ProgramVariables {
    // The last reply of the song-search endpoint, kept by the search task.
    Text lastResponseText;
};

}  // namespace melvora
