#pragma once

#include <cstddef>

#include "download/DownloadRequest.h"
#include "report/DownloadOutcome.h"

namespace melvora::download {

// The largest block written to the file and reported to the progress routine at once.
inline constexpr std::size_t kDownloadBlockSize = 10240;

// Fetches `request.address` (http or https, redirects followed, the system's proxy settings
// applied) into `request.localPath`, block by block, calling `request.progress` after every block
// written.
//
// Fresh: the file is created or emptied and written from byte 0. Continue: the server is asked
// for the bytes from `offset` on; a 206 starting at `offset` is appended, a 200 that ignored the
// range starts the file over, and a 416 saying the resource is exactly as long as the file
// means it is already complete. The file is opened only once the reply's head has been judged,
// so an error page never reaches it.
//
// Done once the whole body is on the disk. A failure leaves the bytes written before it in the
// file, and so does a cancellation (Cancelled), which its caller reports to nobody.
DownloadOutcome ResumableDownload(const DownloadRequest& request);

}  // namespace melvora::download
