#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

#include "playback/Player.h"

namespace melvora::mpris {

// What the media controls do that the player alone cannot.
struct MprisActions {
    // What the stop button does.
    std::function<void()> stop;
    // Shows the main window and makes it the active one.
    std::function<void()> raise;
};

// The program as a media player on the desktop's session bus (MPRIS2): the media keys, the
// panel's controls, the lock screen and playerctl see what plays and can pause, go on and
// stop. Lives on the GUI thread; the player may change on any thread.
//
// Without a bus to reach it offers nothing and says nothing: the program runs as without it.
class MprisService : public QObject {
    Q_OBJECT
public:
    MprisService(QDBusConnection bus, playback::Player& player, MprisActions actions);
    ~MprisService() override;
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    // The name taken on the bus: org.mpris.MediaPlayer2.melvora, or that followed by
    // ".instance<pid>" when another program holds it. Empty when not on a bus.
    [[nodiscard]] const QString& BusName() const { return m_busName; }

    // The media player interfaces' methods; the adaptors call them.
    void Raise();
    void Play();
    void Pause();
    void PlayPause();
    void Stop();

    // The player interface's properties as last published.
    [[nodiscard]] QString PlaybackStatus() const;
    [[nodiscard]] QVariantMap Metadata() const;

Q_SIGNALS:
    // The player's state has changed, on whichever thread changed it; the bus hears of it from
    // this object's thread.
    void PlayerChanged();

private:
    // Takes the player's state; tells the bus what of it has changed since the last time.
    void Publish();
    bool TakeBusName();

    QDBusConnection m_bus;
    playback::Player& m_player;
    MprisActions m_actions;
    QString m_busName;
    playback::PlaybackState m_published;
    // Counts the tracks played, for each one's id.
    quint64 m_trackNumber = 0;
};

}  // namespace melvora::mpris
