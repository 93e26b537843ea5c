#pragma once

#include <QDBusAbstractAdaptor>
#include <QString>
#include <QStringList>

namespace melvora::mpris {

class MprisService;

// org.mpris.MediaPlayer2: who the player is and what the desktop may do with its window.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    // Becomes a child of `service`, whose methods it offers.
    explicit MprisRootAdaptor(MprisService& service);

    [[nodiscard]] bool CanQuit() const { return false; }
    [[nodiscard]] bool CanRaise() const { return true; }
    [[nodiscard]] bool HasTrackList() const { return false; }
    [[nodiscard]] QString Identity() const { return QStringLiteral("Melvora"); }
    // The menu entry melvora.desktop, named without its suffix.
    [[nodiscard]] QString DesktopEntry() const { return QStringLiteral("melvora"); }
    // The player opens nothing it is sent; it plays what the window downloads.
    [[nodiscard]] QStringList SupportedUriSchemes() const { return {}; }
    [[nodiscard]] QStringList SupportedMimeTypes() const { return {QStringLiteral("audio/mpeg")}; }

public Q_SLOTS:
    void Raise();
    // CanQuit is false: the window's own close button ends the program.
    void Quit() {}

private:
    MprisService& m_service;
};

}  // namespace melvora::mpris
