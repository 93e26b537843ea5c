#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/x11/XWindowProbe.h"

namespace melvora::testing {

// One accessible object as AT-SPI names it: the bus name of its application and its path.
struct AtSpiObject {
    QString service;
    QString path;
};

// What a screen reader sees of the desktop's programs: a client of the accessibility bus
// (AT-SPI) that a session bus announces, reading and working their controls.
class AtSpiClient {
public:
    // Null when the session bus names no accessibility bus or it cannot be reached.
    static std::unique_ptr<AtSpiClient> Connect(const std::string& sessionBusAddress);

    ~AtSpiClient();
    AtSpiClient(const AtSpiClient&) = delete;
    AtSpiClient& operator=(const AtSpiClient&) = delete;

    // The application of that name among those registered with the accessibility registry.
    std::optional<AtSpiObject> FindApplication(const QString& name);
    // The first object below `root`, depth first, of role `roleName` ("status bar", "label")
    // and, unless `name` is null, of that name.
    std::optional<AtSpiObject> Find(const AtSpiObject& root, const QString& roleName,
                                    const QString& name = QString());

    std::vector<AtSpiObject> Children(const AtSpiObject& object);
    QString RoleName(const AtSpiObject& object);
    QString Name(const AtSpiObject& object);
    QString Description(const AtSpiObject& object);
    std::optional<ScreenRect> Extents(const AtSpiObject& object);

    // Performs the object's action of that name ("Press"); false when it has none.
    bool DoAction(const AtSpiObject& object, const QString& actionName);
    // Replaces the text of an editable object.
    bool SetText(const AtSpiObject& object, const QString& text);

private:
    AtSpiClient(QString sessionName, QString accessibilityName);
    QVariant Property(const AtSpiObject& object, const QString& interfaceName,
                      const QString& property);
    QDBusMessage Call(const AtSpiObject& object, const QString& interfaceName,
                      const QString& method, const QVariantList& arguments = {});

    QString m_sessionName;
    QString m_accessibilityName;
    QDBusConnection m_bus;
};

}  // namespace melvora::testing
