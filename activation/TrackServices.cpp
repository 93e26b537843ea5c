/*
 * Finds play addresses and lyrics for an activated row on behalf of ActivateTrack. An address
 * comes either from the play data first and then the fallback sources, or from the fallbacks
 * alone. Lyrics the row already carries are used before the lyrics service is asked. The device id
 * the fallback lookup needs is read or made on first use and kept for later calls.
 */
#include "activation/TrackServices.h"

#include <utility>

#include "lyrics/FetchLyrics.h"
#include "lyrics/LyricsReplies.h"
#include "search/DeviceId.h"
#include "search/FallbackPlayAddress.h"
#include "search/ResolvePlayAddress.h"

namespace melvora::activation {

TrackServices::TrackServices(Endpoints endpoints, std::filesystem::path configFolder)
    : m_endpoints(std::move(endpoints)), m_configFolder(std::move(configFolder)) {}

Text TrackServices::FindPlayAddress(const TrackRequest& track, AddressLookup lookup,
                                    const CancellationToken& cancellation) const {
    // Every source finds the song by its hash; a row without one has nothing to ask for.
    if (track.fileHash.empty() || cancellation.IsCancelled()) {
        return {};
    }
    if (lookup == AddressLookup::PlayDataFirst) {
        Text address = ResolvePlayAddress(track.fileHash, track.id, m_endpoints, cancellation);
        // A cancelled lookup returns at once instead of going on to the fallbacks.
        if (!address.empty() || cancellation.IsCancelled()) {
            return address;
        }
    }
    return ResolveFallbackPlayAddress(track.fileHash, m_endpoints, DeviceId(), cancellation);
}

std::optional<std::string> TrackServices::FindLyrics(const TrackRequest& track,
                                                     const CancellationToken& cancellation) const {
    if (!track.lyrics.empty()) {
        return LyricsFileText(track.lyrics);
    }
    return FetchLyrics({.songName = track.songName,
                        .fileHash = track.fileHash,
                        .host = m_endpoints.lyricsHost,
                        .cancellation = &cancellation});
}

const std::string& TrackServices::DeviceId() const {
    // call_once keeps two threads from making the id at the same time; later calls reuse the kept
    // string.
    std::call_once(m_deviceIdMade, [this] { m_deviceId = LoadOrMakeDeviceId(m_configFolder); });
    return m_deviceId;
}

}  // namespace melvora::activation
