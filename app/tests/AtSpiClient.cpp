/*
 * A test-side AT-SPI client. It asks the session bus for the accessibility bus's address, opens a
 * named connection to it, and then walks the accessible tree through blocking D-Bus calls with a
 * five-second limit. FindApplication starts from the registry's root, and Find searches below an
 * object depth-first by role and name. The remaining methods read names and extents, perform
 * actions and set text the way a screen reader would.
 */
#include "app/tests/AtSpiClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace melvora::testing {

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
constexpr int kCallLimitMs = 5000;
// Component.GetExtents: coordinates on the screen rather than in the window.
constexpr uint32_t kScreenCoordinates = 0;

// Reads an AT-SPI object list, an array of (bus name, object path) structures, into AtSpiObjects;
// an empty array gives an empty vector.
std::vector<AtSpiObject> ObjectList(const QVariant& value) {
    std::vector<AtSpiObject> objects;
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        AtSpiObject object;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> object.service >> path;
        argument.endStructure();
        object.path = path.path();
        objects.push_back(object);
    }
    argument.endArray();
    return objects;
}

}  // namespace

AtSpiClient::AtSpiClient(QString sessionName, QString accessibilityName)
    : m_sessionName(std::move(sessionName)),
      m_accessibilityName(std::move(accessibilityName)),
      m_bus(m_accessibilityName) {}

// Closes both named connections, so a client that fails after connecting leaves none open.
AtSpiClient::~AtSpiClient() {
    QDBusConnection::disconnectFromBus(m_accessibilityName);
    QDBusConnection::disconnectFromBus(m_sessionName);
}

std::unique_ptr<AtSpiClient> AtSpiClient::Connect(const std::string& sessionBusAddress) {
    // Each client gets its own numbered connection names; the third uses "atspi-session-3" and
    // "atspi-bus-3". This way clients never share a connection that another client's destructor
    // closes.
    static int clients = 0;
    ++clients;
    const QString sessionName = QStringLiteral("atspi-session-%1").arg(clients);
    const QString accessibilityName = QStringLiteral("atspi-bus-%1").arg(clients);
    QDBusConnection session =
        QDBusConnection::connectToBus(QString::fromStdString(sessionBusAddress), sessionName);
    // The session bus starts the accessibility bus on the first question for it.
    const QDBusMessage reply =
        session.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                         QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                     QDBus::Block, kCallLimitMs);
    // No reply, an error or an empty answer leaves no accessibility bus to reach.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        QDBusConnection::disconnectFromBus(sessionName);
        return nullptr;
    }
    const QDBusConnection accessibility =
        QDBusConnection::connectToBus(reply.arguments().first().toString(), accessibilityName);
    // Built before the check so that, on failure, its destructor closes both connections.
    std::unique_ptr<AtSpiClient> client(new AtSpiClient(sessionName, accessibilityName));
    if (!accessibility.isConnected()) {
        return nullptr;
    }
    return client;
}

QDBusMessage AtSpiClient::Call(const AtSpiObject& object, const QString& interfaceName,
                               const QString& method, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(object.service, object.path, interfaceName, method);
    call.setArguments(arguments);
    return m_bus.call(call, QDBus::Block, kCallLimitMs);
}

QVariant AtSpiClient::Property(const AtSpiObject& object, const QString& interfaceName,
                               const QString& property) {
    const QDBusMessage reply = Call(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interfaceName, property});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Get wraps the value in a D-Bus variant, which is unwrapped here; a failed call gives an
    // invalid QVariant.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

std::optional<AtSpiObject> AtSpiClient::FindApplication(const QString& name) {
    const AtSpiObject registry{QStringLiteral("org.a11y.atspi.Registry"),
                               QStringLiteral("/org/a11y/atspi/accessible/root")};
    // Compares each registered application's Name, and the first match wins.
    for (const AtSpiObject& application : Children(registry)) {
        if (Name(application) == name) {
            return application;
        }
    }
    return std::nullopt;
}

std::optional<AtSpiObject> AtSpiClient::Find(const AtSpiObject& root, const QString& roleName,
                                             const QString& name) {
    // A null `name` matches any name, while an empty but non-null one matches only an empty name.
    // The search is pre-order and depth-first: an object is checked before its children, the first
    // match is returned, and each step costs blocking calls.
    if (RoleName(root) == roleName && (name.isNull() || Name(root) == name)) {
        return root;
    }
    for (const AtSpiObject& child : Children(root)) {
        if (auto found = Find(child, roleName, name)) {
            return found;
        }
    }
    return std::nullopt;
}

std::vector<AtSpiObject> AtSpiClient::Children(const AtSpiObject& object) {
    const QDBusMessage reply = Call(object, kAccessible, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return ObjectList(reply.arguments().first());
}

QString AtSpiClient::RoleName(const AtSpiObject& object) {
    const QDBusMessage reply = Call(object, kAccessible, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
}

QString AtSpiClient::Name(const AtSpiObject& object) {
    return Property(object, kAccessible, QStringLiteral("Name")).toString();
}

QString AtSpiClient::Description(const AtSpiObject& object) {
    return Property(object, kAccessible, QStringLiteral("Description")).toString();
}

std::optional<ScreenRect> AtSpiClient::Extents(const AtSpiObject& object) {
    const QDBusMessage reply = Call(object, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {kScreenCoordinates});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    ScreenRect area;
    const auto argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginStructure();
    argument >> area.x >> area.y >> area.width >> area.height;
    argument.endStructure();
    return area;
}

bool AtSpiClient::DoAction(const AtSpiObject& object, const QString& actionName) {
    const QString action = QStringLiteral("org.a11y.atspi.Action");
    // Actions are known by index, so each index's name is asked until one matches, and that index
    // is performed. No match, or no Action interface, gives false.
    const int count = Property(object, action, QStringLiteral("NActions")).toInt();
    for (int index = 0; index < count; ++index) {
        const QDBusMessage name = Call(object, action, QStringLiteral("GetName"), {index});
        if (!name.arguments().isEmpty() && name.arguments().first().toString() == actionName) {
            const QDBusMessage done = Call(object, action, QStringLiteral("DoAction"), {index});
            // True only when the object reports that the action was done.
            return !done.arguments().isEmpty() && done.arguments().first().toBool();
        }
    }
    return false;
}

bool AtSpiClient::SetText(const AtSpiObject& object, const QString& text) {
    const QDBusMessage done = Call(object, QStringLiteral("org.a11y.atspi.EditableText"),
                                   QStringLiteral("SetTextContents"), {text});
    // False when the reply carries no answer.
    return !done.arguments().isEmpty() && done.arguments().first().toBool();
}

}  // namespace melvora::testing
