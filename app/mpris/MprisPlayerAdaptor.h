#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>

namespace melvora::mpris {

class MprisService;

// org.mpris.MediaPlayer2.Player: what plays, and pausing, going on and stopping. The player
// plays one downloaded track at a time, at its own pace and volume, from its start: there is no
// next or previous track and no seeking, and the methods for them do nothing, as the interface
// asks of a player that says it cannot.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(double Volume READ Volume)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    // Becomes a child of `service`, whose methods it offers.
    explicit MprisPlayerAdaptor(MprisService& service);

    [[nodiscard]] QString PlaybackStatus() const;
    [[nodiscard]] QVariantMap Metadata() const;
    [[nodiscard]] double Rate() const { return 1.0; }
    [[nodiscard]] double Volume() const { return 1.0; }
    [[nodiscard]] bool CanGoNext() const { return false; }
    [[nodiscard]] bool CanGoPrevious() const { return false; }
    [[nodiscard]] bool CanPlay() const { return true; }
    [[nodiscard]] bool CanPause() const { return true; }
    [[nodiscard]] bool CanSeek() const { return false; }
    [[nodiscard]] bool CanControl() const { return true; }

public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong /*offset*/) {}
    void SetPosition(const QDBusObjectPath& /*trackId*/, qlonglong /*position*/) {}
    void OpenUri(const QString& /*uri*/) {}

Q_SIGNALS:
    // Never sent: nothing seeks.
    void Seeked(qlonglong position);

private:
    MprisService& m_service;
};

}  // namespace melvora::mpris
