#pragma once

// Reads curl's result code of one transfer, together with what the transfer saw of the exchange,
// as one of the program's own transfer failures. Only for http/'s .cpp files.

#include <optional>

#include "http/Curl.h"
#include "http/TransferFailure.h"

namespace melvora {

// What one exchange had come to when curl returned.
struct ExchangeSeen {
    // A status line of 200 or more arrived.
    bool finalStatus = false;
    // A connection stood (tunnel and TLS included) and some of the request went out on it.
    bool requestSent = false;
    // A head or body routine of the receiver refused what it was given.
    bool stoppedByReceiver = false;
    // The transfer ended itself once the head was in, as it was asked to.
    bool endedAfterHead = false;
};

// Empty when the exchange ran to its end.
std::optional<TransferFailure> TransferFailureOf(CURLcode code, const ExchangeSeen& seen);

}  // namespace melvora
