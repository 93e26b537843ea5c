#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "activation/TrackRequest.h"
#include "search/Endpoints.h"
#include "text/Cancellation.h"
#include "text/Text.h"

namespace melvora::activation {

// Where to look for an address the activated row lacks.
enum class AddressLookup {
    // The play data already answered with nothing: only the other sources are asked.
    FallbacksOnly,
    // The address the row had was refused as expired: the play data is asked again first.
    PlayDataFirst,
};

// What the activation asks of the music service beyond the download itself: a play address for
// a song whose row has none, or a new one for an expired address, and the song's lyrics.
// One activation runs at a time; the object may serve one after the other from any thread.
class TrackServices {
public:
    // `configFolder` keeps the device id that the song info asks for; it is read or made on
    // the first lookup that needs it, not before.
    TrackServices(Endpoints endpoints, std::filesystem::path configFolder);

    // The first address any source gives for the song (http or https); empty when none does or
    // the lookup was cancelled.
    Text FindPlayAddress(const TrackRequest& track, AddressLookup lookup,
                         const CancellationToken& cancellation) const;
    // The song's lyrics as the .lrc file holds them: those that came with the play data, else the
    // lyrics service's. Nothing when neither has any, or the lookup failed or was cancelled.
    std::optional<std::string> FindLyrics(const TrackRequest& track,
                                          const CancellationToken& cancellation) const;

private:
    const std::string& DeviceId() const;

    Endpoints m_endpoints;
    std::filesystem::path m_configFolder;
    mutable std::once_flag m_deviceIdMade;
    mutable std::string m_deviceId;
};

}  // namespace melvora::activation
