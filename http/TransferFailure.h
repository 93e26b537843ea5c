#pragma once

namespace melvora {

// How far a failed transfer got. The program's one account of transfer failures: the request
// engine reads its numbered messages off it, and the downloader its outcomes.
enum class TransferFailure {
    // Nothing of the request reached the server: the name did not resolve, the server refused or
    // could not be reached, or the address (or a redirect's target) is not one the transfer may
    // take.
    NotSent,
    // The request went out, but no final status line came back.
    SentWithoutReply,
    // A final status line came back, but the reply broke off after it.
    ReplyBrokenOff,
    // The receiver of the reply asked for the end.
    StoppedByReceiver,
};

}  // namespace melvora
