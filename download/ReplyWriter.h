#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "download/DownloadRequest.h"
#include "download/LocalFile.h"
#include "download/ReplyDecision.h"
#include "http/HttpTransfer.h"
#include "report/DownloadOutcome.h"

namespace melvora::download {

// The receiving end of one download: judges the reply from its head, opens the local file only
// when the body is wanted, writes the body block by block and reports progress.
class ReplyWriter {
public:
    // `request` must outlive the writer.
    explicit ReplyWriter(const DownloadRequest& request) : m_request(request) {}

    // The transfer's head and body routines; false ends the transfer.
    bool TakeHead(const ReceivedHead& head);
    bool TakeBody(std::string_view bytes);

    // What the whole download came to, once the transfer has ended with `result`.
    DownloadOutcome Finish(const TransferResult& result);

private:
    [[nodiscard]] bool IsCancelled() const;
    bool OpenFile();

    const DownloadRequest& m_request;
    // Decided from the final reply's head; unset until it arrives.
    std::optional<ReplyAction> m_action;
    uint32_t m_contentLength = 0;
    LocalFile m_file;
    int64_t m_downloaded = 0;
    // Set by the first failure on this side of the transfer.
    std::optional<DownloadOutcome> m_failure;
};

// A failed transfer as a download outcome: once the body was accepted it is a failed read;
// before that the address could not be opened.
DownloadOutcome OutcomeOfTransferFailure(TransferFailure failure, bool bodyAccepted);

}  // namespace melvora::download
