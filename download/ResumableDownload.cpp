#include "download/ResumableDownload.h"

#include <chrono>
#include <string>

#include "download/ReplyWriter.h"
#include "http/HttpTransfer.h"
#include "http/UrlParts.h"

namespace melvora::download {

namespace {

constexpr int32_t kMaxRedirects = 10;
constexpr std::chrono::seconds kConnectTimeout{60};
// A connection that delivers less than a byte a second for this long counts as a failed read.
constexpr std::chrono::seconds kStallTime{60};
// Received in pieces much larger than a block: a receive per block costs a call through the
// transfer for every 10 KiB. The writer still writes and reports block by block.
constexpr std::size_t kReceiveBytes = std::size_t{256} * 1024;

bool SetUp(HttpTransfer& transfer, const DownloadRequest& request) {
    // The block's own User-Agent line goes to the server; the agent text is what a proxy sees on
    // a tunnel's CONNECT, the one request the block does not reach.
    return transfer.IsOpen() &&
           transfer.SetRequest(std::string(request.address.c_str()), "GET", {}, false) &&
           transfer.FollowRedirects(kMaxRedirects) &&
           transfer.SetHeaderLines(
               HeaderLines(DownloadHeaderBlock(request.mode, request.offset))) &&
           transfer.UseSystemProxy(AgentText()) && transfer.SetReceiveBlockSize(kReceiveBytes) &&
           transfer.SetConnectAndStallTimeouts(kConnectTimeout, kStallTime) &&
           transfer.SetCancellation(request.cancellation);
}

}  // namespace

DownloadOutcome ResumableDownload(const DownloadRequest& request) {
    if (request.cancellation != nullptr && request.cancellation->IsCancelled()) {
        return DownloadOutcome::Cancelled;
    }
    // Made before the transfer, so the local file outlives every call the transfer makes.
    ReplyWriter writer(request);
    HttpTransfer transfer;
    if (!SetUp(transfer, request)) {
        return DownloadOutcome::InternetError;
    }
    if (!IsWebAddress(request.address)) {
        return DownloadOutcome::CannotOpenUrl;
    }
    transfer.StreamReply([&writer](const ReceivedHead& head) { return writer.TakeHead(head); },
                         [&writer](std::string_view bytes) { return writer.TakeBody(bytes); });
    return writer.Finish(transfer.Perform());
}

}  // namespace melvora::download
