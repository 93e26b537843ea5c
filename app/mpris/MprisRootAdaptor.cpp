#include "app/mpris/MprisRootAdaptor.h"

#include "app/mpris/MprisService.h"

namespace melvora::mpris {

MprisRootAdaptor::MprisRootAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service), m_service(service) {}

QString MprisRootAdaptor::Identity() const {
    return QStringLiteral("Melvora");
}

QString MprisRootAdaptor::DesktopEntry() const {
    // The menu entry melvora.desktop, named without its suffix.
    return QStringLiteral("melvora");
}

QStringList MprisRootAdaptor::SupportedUriSchemes() const {
    // The player opens nothing it is sent; it plays what the window downloads.
    return {};
}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
    return {QStringLiteral("audio/mpeg")};
}

void MprisRootAdaptor::Raise() {
    m_service.Raise();
}

}  // namespace melvora::mpris
