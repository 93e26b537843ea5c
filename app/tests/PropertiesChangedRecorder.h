#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace melvora::testing {

// Keeps every org.freedesktop.DBus.Properties.PropertiesChanged signal that one object sends,
// as the desktop's media controls would receive them.
class PropertiesChangedRecorder : public QObject {
    Q_OBJECT
public:
    struct Change {
        QString interfaceName;
        // Nested dictionaries (Metadata) are unpacked into QVariantMap.
        QVariantMap changed;
        QStringList invalidated;
    };

    // Listens on `bus` to the object at `path` of whichever sender owns `service`.
    PropertiesChangedRecorder(QDBusConnection bus, const QString& service, const QString& path);

    [[nodiscard]] bool IsListening() const { return m_listening; }
    [[nodiscard]] const std::vector<Change>& Changes() const { return m_changes; }
    // The value the latest signal gave `property`, or an invalid QVariant when none did.
    [[nodiscard]] QVariant Latest(const QString& property) const;
    void Forget() { m_changes.clear(); }

private Q_SLOTS:
    void Record(const QString& interfaceName, const QVariantMap& changed,
                const QStringList& invalidated);

private:
    std::vector<Change> m_changes;
    bool m_listening = false;
};

}  // namespace melvora::testing
