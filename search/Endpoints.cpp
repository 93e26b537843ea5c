#include "search/Endpoints.h"

#include <cstdlib>

namespace melvora {

Endpoints Endpoints::FromEnvironment() {
    Endpoints endpoints;
    const auto overrideWith = [](const char* variable, std::string& host) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
            host = value;
        }
    };
    overrideWith("MELVORA_SEARCH_HOST", endpoints.searchHost);
    overrideWith("MELVORA_PLAY_HOST", endpoints.playHost);
    overrideWith("MELVORA_SONGINFO_HOST", endpoints.songInfoHost);
    overrideWith("MELVORA_TRACKER_HOST", endpoints.trackerHost);
    overrideWith("MELVORA_LYRICS_HOST", endpoints.lyricsHost);
    return endpoints;
}

}  // namespace melvora
