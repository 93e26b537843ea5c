#include "http/CurlFailure.h"

namespace melvora {

std::optional<TransferFailure> TransferFailureOf(CURLcode code, const ExchangeSeen& seen) {
    if (code == CURLE_OK) {
        return std::nullopt;
    }
    // A callback that takes fewer bytes than it was given makes curl report a write error.
    if (code == CURLE_WRITE_ERROR) {
        if (seen.endedAfterHead) {
            return std::nullopt;
        }
        if (seen.stoppedByReceiver) {
            return TransferFailure::StoppedByReceiver;
        }
    }
    // Every other code (a time-out, a refused connection, a reset, a cancellation through the
    // progress callback or a shut-down socket) counts by how far the exchange had got.
    if (seen.finalStatus) {
        return TransferFailure::ReplyBrokenOff;
    }
    if (seen.requestSent) {
        return TransferFailure::SentWithoutReply;
    }
    return TransferFailure::NotSent;
}

}  // namespace melvora
