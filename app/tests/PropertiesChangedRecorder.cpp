/*
 * Subscribes to PropertiesChanged from one object and keeps each signal in the order it arrived.
 * Record unpacks nested dictionaries as they come in, and Latest searches the kept signals from
 * newest to oldest for the first one that names a property.
 */
#include "app/tests/PropertiesChangedRecorder.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <algorithm>

namespace melvora::testing {

PropertiesChangedRecorder::PropertiesChangedRecorder(QDBusConnection bus, const QString& service,
                                                     const QString& path) {
    // False when the subscription cannot be made, which IsListening then reports.
    m_listening = bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), this,
                              SLOT(Record(QString, QVariantMap, QStringList)));
}

// With changes {PlaybackStatus: Playing} then {Metadata: …}, Latest("PlaybackStatus") skips the
// newer change, which lacks the key, and returns Playing.
QVariant PropertiesChangedRecorder::Latest(const QString& property) const {
    const auto latest =
        std::find_if(m_changes.rbegin(), m_changes.rend(),
                     [&](const Change& change) { return change.changed.contains(property); });
    return latest == m_changes.rend() ? QVariant() : latest->changed.value(property);
}

void PropertiesChangedRecorder::Record(const QString& interfaceName, const QVariantMap& changed,
                                       const QStringList& invalidated) {
    QVariantMap unpacked;
    for (const auto& [name, value] : changed.asKeyValueRange()) {
        unpacked.insert(name, value.userType() == qMetaTypeId<QDBusArgument>()
                                  ? QVariant(qdbus_cast<QVariantMap>(value))
                                  : value);
    }
    m_changes.push_back({interfaceName, unpacked, invalidated});
}

}  // namespace melvora::testing
