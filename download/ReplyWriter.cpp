#include "download/ReplyWriter.h"

#include <charconv>
#include <string>

#include "download/ResumableDownload.h"

namespace melvora::download {

namespace {

// Content-Length as an unsigned 32-bit number: its low 32 bits, or 0 when it cannot be read.
uint32_t ContentLengthValue(std::string_view value) {
    uint64_t length = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc() || end != value.data() + value.size()) {
        return 0;
    }
    return static_cast<uint32_t>(length);
}

// Statuses that say the address itself is no good any more, rather than the server or the range.
bool IsAddressGone(long status) {
    return status == 403 || status == 404 || status == 410;
}

}  // namespace

DownloadOutcome OutcomeOfTransferFailure(TransferFailure failure, bool bodyAccepted) {
    switch (failure) {
        case TransferFailure::NotSent:
        case TransferFailure::SentWithoutReply:
            return DownloadOutcome::CannotOpenUrl;
        case TransferFailure::ReplyBrokenOff:
        case TransferFailure::StoppedByReceiver:
            break;
    }
    return bodyAccepted ? DownloadOutcome::ReadError : DownloadOutcome::CannotOpenUrl;
}

bool ReplyWriter::TakeHead(const ReceivedHead& head) {
    m_contentLength = ContentLengthValue(head.LastValue("Content-Length").value_or(""));
    const std::string contentRange(head.LastValue("Content-Range").value_or(""));
    const int64_t localSize = FileSizeOrZero(m_request.localPath);
    m_action =
        DecideReply({.status = static_cast<int>(head.statusCode), .contentRange = contentRange},
                    m_request.mode, m_request.offset, localSize);
    switch (*m_action) {
        case ReplyAction::Refuse:
            m_failure = IsAddressGone(head.statusCode) ? DownloadOutcome::AddressGone
                                                       : DownloadOutcome::CannotOpenUrl;
            return false;
        case ReplyAction::AlreadyComplete:
            // Nothing of the body is wanted.
            return false;
        case ReplyAction::WriteFromStart:
            m_downloaded = 0;
            // A fresh download creates or empties the file even for an empty body. When a
            // resume is answered from the start, the kept bytes go only once replacements
            // arrive, so an empty reply leaves the file as it was.
            return m_request.mode == ResumeMode::Continue || OpenFile();
        case ReplyAction::Append:
            m_downloaded = m_request.offset;
            return OpenFile();
    }
    return false;
}

bool ReplyWriter::TakeBody(std::string_view bytes) {
    if (IsCancelled() || !m_action) {
        return false;
    }
    if (*m_action != ReplyAction::WriteFromStart && *m_action != ReplyAction::Append) {
        return false;
    }
    if (!m_file.IsOpen() && !OpenFile()) {
        return false;
    }
    while (!bytes.empty()) {
        const std::string_view block = bytes.substr(0, kDownloadBlockSize);
        bytes.remove_prefix(block.size());
        if (!m_file.Write(block)) {
            m_failure = DownloadOutcome::WriteError;
            return false;
        }
        m_downloaded += static_cast<int64_t>(block.size());
        if (m_request.progress) {
            m_request.progress(static_cast<int32_t>(m_contentLength),
                               static_cast<int32_t>(static_cast<uint32_t>(m_downloaded)));
        }
    }
    return true;
}

DownloadOutcome ReplyWriter::Finish(const TransferResult& result) {
    if (m_failure) {
        return *m_failure;
    }
    if (m_action == ReplyAction::AlreadyComplete) {
        return DownloadOutcome::Done;
    }
    if (result.failure) {
        if (result.cancelled || IsCancelled()) {
            return DownloadOutcome::Cancelled;
        }
        return OutcomeOfTransferFailure(*result.failure, m_action.has_value());
    }
    if (!m_action) {
        // The transfer hands every complete reply's head over; without one there was no reply.
        return DownloadOutcome::CannotOpenUrl;
    }
    if (!m_file.IsOpen()) {
        // A resume answered from the start with an empty body: the file stays as it was.
        return DownloadOutcome::Done;
    }
    return m_file.SyncAndClose() ? DownloadOutcome::Done : DownloadOutcome::WriteError;
}

bool ReplyWriter::IsCancelled() const {
    return m_request.cancellation != nullptr && m_request.cancellation->IsCancelled();
}

bool ReplyWriter::OpenFile() {
    const bool opened = *m_action == ReplyAction::Append
                            ? m_file.OpenKeeping(m_request.localPath, m_request.offset)
                            : m_file.OpenEmpty(m_request.localPath);
    if (!opened) {
        m_failure = DownloadOutcome::CannotOpenLocalFile;
    }
    return opened;
}

}  // namespace melvora::download
