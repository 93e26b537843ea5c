#include "app/tests/PropertiesChangedRecorder.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace melvora::testing {

PropertiesChangedRecorder::PropertiesChangedRecorder(QDBusConnection bus, const QString& service,
                                                     const QString& path) {
    m_listening = bus.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                              QStringLiteral("PropertiesChanged"), this,
                              SLOT(Record(QString, QVariantMap, QStringList)));
}

QVariant PropertiesChangedRecorder::Latest(const QString& property) const {
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change) {
        if (change->changed.contains(property)) {
            return change->changed.value(property);
        }
    }
    return {};
}

void PropertiesChangedRecorder::Record(const QString& interfaceName, const QVariantMap& changed,
                                       const QStringList& invalidated) {
    QVariantMap unpacked;
    for (auto entry = changed.begin(); entry != changed.end(); ++entry) {
        const QVariant& value = entry.value();
        unpacked.insert(entry.key(), value.userType() == qMetaTypeId<QDBusArgument>()
                                         ? QVariant(qdbus_cast<QVariantMap>(value))
                                         : value);
    }
    m_changes.push_back({interfaceName, unpacked, invalidated});
}

}  // namespace melvora::testing
