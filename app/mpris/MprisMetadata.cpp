/*
 * Converts the player's state into the values the MPRIS player interface publishes. These are the
 * status name, a song title taken from the track's file name, and the Metadata map with the
 * track's id, title, file URL and length.
 */
#include "app/mpris/MprisMetadata.h"

#include <QUrl>
#include <system_error>

namespace melvora::mpris {

namespace {
constexpr std::string_view kTrackSuffix = ".mp3";
}

QString PlaybackStatusName(playback::PlaybackStatus status) {
    // Stopped, and any value outside the three cases, falls through to "Stopped".
    switch (status) {
        case playback::PlaybackStatus::Playing:
            return QStringLiteral("Playing");
        case playback::PlaybackStatus::Paused:
            return QStringLiteral("Paused");
        case playback::PlaybackStatus::Stopped:
            break;
    }
    return QStringLiteral("Stopped");
}

QString SongNameOfTrack(const std::filesystem::path& track) {
    // Track files are named in UTF-8 after the song, which is used unchanged.
    std::string name = track.filename().string();
    // The size test keeps a file named just ".mp3" whole, while "song.mp3" becomes "song".
    if (name.size() > kTrackSuffix.size() && name.ends_with(kTrackSuffix)) {
        name.resize(name.size() - kTrackSuffix.size());
    }
    return QString::fromStdString(name);
}

QVariantMap TrackMetadata(const playback::PlaybackState& state, const QDBusObjectPath& trackId) {
    if (state.track.empty()) {
        return {};
    }
    std::error_code error;
    // If the absolute path cannot be formed, the path as stored is used for the URL.
    std::filesystem::path file = std::filesystem::absolute(state.track, error);
    if (error) {
        file = state.track;
    }
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId)},
        {QStringLiteral("xesam:title"), SongNameOfTrack(state.track)},
        {QStringLiteral("xesam:url"),
         QString::fromLatin1(
             QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded())},
    };
    // A length of zero or less is left out rather than published.
    if (state.length.count() > 0) {
        metadata.insert(QStringLiteral("mpris:length"),
                        QVariant::fromValue(static_cast<qlonglong>(state.length.count())));
    }
    return metadata;
}

}  // namespace melvora::mpris
