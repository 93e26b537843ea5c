/*
 * Helpers for download tests. They create a scratch folder with mkdtemp and remove it recursively
 * on destruction. They read and write whole files in binary mode and list a folder's entries in
 * sorted order. They also build seeded pseudo-random bodies, the exact request head the client
 * should send, and 200 and 206 replies for the loopback server.
 */
#include "testing/DownloadReplies.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

namespace melvora::testing {

ScratchFolder::ScratchFolder() {
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern must end in those six
    // characters; on failure m_path stays empty and nothing is removed later.
    std::string pattern = (std::filesystem::temp_directory_path() / "melvora-download-XXXXXX");
    if (mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ScratchFolder::~ScratchFolder() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FolderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // An unreadable folder sets `error` and yields the end iterator, so the listing is empty
    // instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting removes the dependence on directory iteration order, so listings compare as strings.
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names) {
        listing += name + "\n";
    }
    return listing;
}

std::string MakeBody(std::size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    std::string body(size, '\0');
    for (char& byte : body) {
        // Only the low byte of each 32-bit draw is kept; mt19937 is deterministic, so equal seeds
        // give equal bodies.
        byte = static_cast<char>(generator() & 0xFF);
    }
    return body;
}

std::string ExpectedRequest(std::string_view hostPort, std::string_view target,
                            std::string_view headerBlock) {
    std::ostringstream request;
    request << "GET " << target << " HTTP/1.1\r\nHost: " << hostPort << "\r\n"
            << headerBlock << "\r\n\r\n";
    return request.str();
}

Reply FullReply(std::string body) {
    Reply reply;
    reply.body = std::move(body);
    return reply;
}

Reply PartialReply(const std::string& body, std::size_t from) {
    Reply reply;
    reply.status = 206;
    reply.reason = "Partial Content";
    // For a 10-byte body and from 4 this gives "bytes 4-9/10", and the reply body is bytes 4
    // through 9.
    reply.headers = {{"Content-Range", "bytes " + std::to_string(from) + "-" +
                                           std::to_string(body.size() - 1) + "/" +
                                           std::to_string(body.size())}};
    reply.body = body.substr(from);
    return reply;
}

}  // namespace melvora::testing
