/*
 * Registers the program on the session bus as an MPRIS player and keeps the desktop informed. The
 * constructor attaches both adaptors, exports them and takes a bus name. After that, Publish sends
 * PropertiesChanged whenever the player's state differs from what was last published. Player
 * callbacks from any thread only emit PlayerChanged, and the queued connection turns that into
 * Publish on this object's thread. Incoming method calls act on the player directly or through
 * MprisActions.
 */
#include "app/mpris/MprisService.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>

#include "app/mpris/MprisMetadata.h"
#include "app/mpris/MprisPlayerAdaptor.h"
#include "app/mpris/MprisRootAdaptor.h"

namespace melvora::mpris {

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.melvora");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
// Track ids are object paths outside /org/mpris, which the MPRIS interface reserves for itself.
const QString kTrackIdPrefix = QStringLiteral("/org/melvora/Track/");

}  // namespace

MprisService::MprisService(QDBusConnection bus, playback::Player& player, MprisActions actions)
    : m_bus(std::move(bus)), m_player(player), m_actions(std::move(actions)) {
    if (!m_bus.isConnected()) {
        return;
    }
    // The adaptors must exist as children before registerObject, since ExportAdaptors exports the
    // adaptors already attached.
    new MprisRootAdaptor(*this);
    new MprisPlayerAdaptor(*this);
    if (!m_bus.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) {
        return;
    }
    // On failure m_busName stays empty, so the destructor leaves the bus alone.
    if (!TakeBusName()) {
        m_bus.unregisterObject(kObjectPath);
        return;
    }
    // The first Publish compares against a default-constructed state, so it announces whatever
    // already differs from it.
    Publish();
    // The player changes on its own threads as well (a track ending by itself, a download's
    // worker starting one).
    connect(this, &MprisService::PlayerChanged, this, &MprisService::Publish, Qt::QueuedConnection);
    m_player.WhenStateChanges([this] { Q_EMIT PlayerChanged(); });
}

MprisService::~MprisService() {
    if (m_busName.isEmpty()) {
        return;
    }
    // Waits for a call under way, so none reaches this object once it is gone.
    m_player.WhenStateChanges({});
    m_bus.unregisterService(m_busName);
    m_bus.unregisterObject(kObjectPath);
}

bool MprisService::TakeBusName() {
    QDBusConnectionInterface* busInterface = m_bus.interface();
    if (busInterface == nullptr) {
        return false;
    }
    for (const QString& name :
         {kBusName, kBusName + QStringLiteral(".instance") + QString::number(getpid())}) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            busInterface->registerService(name, QDBusConnectionInterface::DontQueueService,
                                          QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            m_busName = name;
            return true;
        }
    }
    return false;
}

void MprisService::Publish() {
    const playback::PlaybackState state = m_player.State();
    const bool statusChanged = state.status != m_published.status;
    const bool trackChanged = state.track != m_published.track;
    const bool metadataChanged = trackChanged || state.length != m_published.length;
    if (trackChanged) {
        // A new track, including going back to no track, gets a new number and so a new id.
        ++m_trackNumber;
    }
    m_published = state;
    QVariantMap changed;
    if (statusChanged) {
        changed.insert(QStringLiteral("PlaybackStatus"), PlaybackStatus());
    }
    if (metadataChanged) {
        changed.insert(QStringLiteral("Metadata"), Metadata());
    }
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface, the changed values and an empty list of invalidated
    // properties.
    signal << kPlayerInterface << changed << QStringList();
    m_bus.send(signal);
}

void MprisService::Raise() {
    if (m_actions.raise) {
        m_actions.raise();
    }
}

void MprisService::Play() {
    const playback::PlaybackState state = m_player.State();
    // A playing player is left as it is.
    if (state.status == playback::PlaybackStatus::Paused) {
        m_player.Resume();
    } else if (state.status == playback::PlaybackStatus::Stopped && !state.track.empty()) {
        // Stopped, the track that played last is the current one, and plays again from its start.
        m_player.Play(state.track);
    }
}

void MprisService::Pause() {
    m_player.Pause();
}

void MprisService::PlayPause() {
    // Reads the live state rather than the published one, so a change not yet published is still
    // honoured.
    if (m_player.State().status == playback::PlaybackStatus::Playing) {
        Pause();
    } else {
        Play();
    }
}

void MprisService::Stop() {
    if (m_actions.stop) {
        m_actions.stop();
    }
}

QString MprisService::PlaybackStatus() const {
    return PlaybackStatusName(m_published.status);
}

QVariantMap MprisService::Metadata() const {
    // For example, the second track played gets "/org/melvora/Track/2".
    return TrackMetadata(m_published,
                         QDBusObjectPath(kTrackIdPrefix + QString::number(m_trackNumber)));
}

}  // namespace melvora::mpris
