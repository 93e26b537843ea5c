#pragma once

#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

#include "playback/Player.h"

namespace melvora::mpris {

// PlaybackStatus as the media player interface spells it: "Playing", "Paused" or "Stopped".
QString PlaybackStatusName(playback::PlaybackStatus status);

// The song a track file holds: its file name without the ".mp3" the download gave it.
QString SongNameOfTrack(const std::filesystem::path& track);

// The Metadata property for `state`: the track's id, its song name (xesam:title), its file as a
// file:// URL (xesam:url) and, when known, its length in microseconds (mpris:length). Empty
// before any track has played.
QVariantMap TrackMetadata(const playback::PlaybackState& state, const QDBusObjectPath& trackId);

}  // namespace melvora::mpris
