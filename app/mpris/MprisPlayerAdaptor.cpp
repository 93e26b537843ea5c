/*
 * Forwards the Player interface's properties and methods to the MprisService that owns it, which
 * keeps the state and decides what each button does; the constant properties are answered inline
 * in the class.
 */
#include "app/mpris/MprisPlayerAdaptor.h"

#include "app/mpris/MprisService.h"

namespace melvora::mpris {

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService& service)
    : QDBusAbstractAdaptor(&service), m_service(service) {}

QString MprisPlayerAdaptor::PlaybackStatus() const {
    return m_service.PlaybackStatus();
}

QVariantMap MprisPlayerAdaptor::Metadata() const {
    return m_service.Metadata();
}

void MprisPlayerAdaptor::Play() {
    m_service.Play();
}

void MprisPlayerAdaptor::Pause() {
    m_service.Pause();
}

void MprisPlayerAdaptor::PlayPause() {
    m_service.PlayPause();
}

void MprisPlayerAdaptor::Stop() {
    m_service.Stop();
}

}  // namespace melvora::mpris
