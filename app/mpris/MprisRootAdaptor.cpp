/*
 * Exposes Raise on the bus by handing it to the owning MprisService.
 */
#include "app/mpris/MprisRootAdaptor.h"

#include "app/mpris/MprisService.h"

namespace melvora::mpris {

MprisRootAdaptor::MprisRootAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service), m_service(service) {}

void MprisRootAdaptor::Raise() {
    m_service.Raise();
}

}  // namespace melvora::mpris
