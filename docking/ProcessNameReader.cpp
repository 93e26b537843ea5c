/*
 * Keeps the comm and cmdline files of each looked-up process open and rereads them with pread from
 * offset 0, so each read shows the process's current name. m_open holds one entry per running
 * process with its last name, and m_missing holds the ids found not running. ExeNameOf moves an id
 * between the two lists, RememberedExeNameOf answers from them without reading, RereadNames
 * refreshes both, and KeepOnly trims both to a given set. m_windows, a sorted list of window and
 * owner pairs, tells which windows are new.
 */
#include "docking/ProcessNameReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "docking/ProcessList.h"
#include "docking/WindowText.h"

namespace melvora {

namespace {

// Reads a /proc file from its start; with `untilNul`, stops once a NUL has arrived (argv[0] is
// all that is wanted of a command line). Empty when the process has ended.
std::optional<std::string> ReadFromStart(int fd, bool untilNul) {
    std::string content;
    char buffer[4096];
    for (;;) {
        // Reading at the count of bytes already held continues the read without moving the file
        // offset, so the same descriptor can start again from zero next time.
        const ssize_t count = pread(fd, buffer, sizeof buffer, static_cast<off_t>(content.size()));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        // A read of zero bytes appends nothing and, being below the buffer size, ends the loop, so
        // nothing read at all gives an empty string rather than nullopt.
        content.append(buffer, static_cast<size_t>(count));
        // A /proc text shorter than the buffer has come whole.
        if (count < static_cast<ssize_t>(sizeof buffer) ||
            (untilNul && content.find('\0') != std::string::npos)) {
            return content;
        }
    }
}

}  // namespace

std::optional<ProcessNameReader::OpenProcess> ProcessNameReader::Open(uint32_t processId) {
    const std::string folder = "/proc/" + std::to_string(processId) + "/";
    // The open as a whole fails only when comm cannot be opened; a failed cmdline leaves a
    // negative descriptor, for which the lambda in ExeNameOf gives an empty argv[0].
    OpenProcess process{
        .processId = processId,
        .comm = FileDescriptor(open((folder + "comm").c_str(), O_RDONLY | O_CLOEXEC)),
        .cmdline = FileDescriptor(open((folder + "cmdline").c_str(), O_RDONLY | O_CLOEXEC))};
    if (!process.comm.IsOpen()) {
        return std::nullopt;
    }
    return process;
}

Text ProcessNameReader::ExeNameOf(uint32_t processId) {
    auto open = std::find_if(m_open.begin(), m_open.end(), [&](const OpenProcess& process) {
        return process.processId == processId;
    });
    std::optional<std::string> comm;
    // A kept entry is tried first by rereading its open comm; the fresh open below is reached both
    // for an id never opened and for one whose kept files just failed.
    if (open != m_open.end()) {
        comm = ReadFromStart(open->comm.Get(), false);
        if (!comm || comm->empty()) {
            // Ended since the last read; the id may belong to a new process now.
            m_open.erase(open);
            open = m_open.end();
            comm.reset();
        }
    }
    if (open == m_open.end()) {
        std::optional<OpenProcess> fresh = Open(processId);
        if (fresh) {
            comm = ReadFromStart(fresh->comm.Get(), false);
        }
        if (!comm || comm->empty()) {
            // Recorded once, so that RememberedExeNameOf answers it empty without reading and
            // RereadNames looks at it again.
            if (std::find(m_missing.begin(), m_missing.end(), processId) == m_missing.end()) {
                m_missing.push_back(processId);
            }
            return {};
        }
        // It runs now, so it leaves m_missing; fresh holds a value here, since comm can be set at
        // this point only by reading fresh's file.
        std::erase(m_missing, processId);
        m_open.push_back(std::move(*fresh));
        open = m_open.end() - 1;
    }
    const int cmdline = open->cmdline.Get();
    // The cmdline is read only when ExeNameFrom asks for argv[0], that is when comm was cut to 15
    // bytes or does not end in .exe. The result is stored in the entry so RememberedExeNameOf can
    // answer without reading.
    open->name = GbkFromUtf8OrAscii(ExeNameFrom(std::move(*comm), [cmdline] {
        const auto content = cmdline >= 0 ? ReadFromStart(cmdline, true) : std::nullopt;
        return content ? content->substr(0, content->find('\0')) : std::string();
    }));
    return open->name;
}

Text ProcessNameReader::RememberedExeNameOf(uint32_t processId) {
    const auto open = std::find_if(m_open.begin(), m_open.end(), [&](const OpenProcess& process) {
        return process.processId == processId;
    });
    if (open != m_open.end()) {
        return open->name;
    }
    // An id that was not running when asked stays empty without a read, until RereadNames or
    // ExeNameOf looks again.
    if (std::find(m_missing.begin(), m_missing.end(), processId) != m_missing.end()) {
        return {};
    }
    return ExeNameOf(processId);
}

bool ProcessNameReader::RereadNames() {
    std::vector<std::pair<uint32_t, Text>> remembered;
    for (const OpenProcess& process : m_open) {
        remembered.emplace_back(process.processId, process.name);
    }
    for (const uint32_t processId : m_missing) {
        remembered.emplace_back(processId, Text());
    }
    // Read after the copy: a read drops the files of an ended process and may open new ones.
    bool changed = false;
    for (const auto& [processId, name] : remembered) {
        // ExeNameOf is called before the earlier result is or-ed in, so every id is read even
        // after a change has been found; for an id from m_missing, any non-empty name counts as a
        // change.
        changed = ExeNameOf(processId) != name || changed;
    }
    return changed;
}

void ProcessNameReader::KeepOnly(const std::vector<uint32_t>& processIds) {
    const auto unwanted = [&](uint32_t processId) {
        return std::find(processIds.begin(), processIds.end(), processId) == processIds.end();
    };
    // An id absent from processIds is dropped from both lists, so a later RememberedExeNameOf for
    // it reads /proc anew.
    std::erase_if(m_open, [&](const OpenProcess& process) { return unwanted(process.processId); });
    std::erase_if(m_missing, unwanted);
}

bool ProcessNameReader::IsNewWindow(const WindowEntry& window) const {
    // binary_search relies on m_windows being sorted, which RememberWindows keeps; a pair matches
    // only when handle and owner both agree, so a handle now held by another process counts as
    // new.
    return !std::binary_search(m_windows.begin(), m_windows.end(),
                               std::pair{window.handle, window.processId});
}

void ProcessNameReader::RememberWindows(const std::vector<WindowEntry>& windows) {
    // The list is replaced, not merged: a window left out here is new again at the next check.
    m_windows.clear();
    for (const WindowEntry& window : windows) {
        m_windows.emplace_back(window.handle, window.processId);
    }
    std::sort(m_windows.begin(), m_windows.end());
}

size_t ProcessNameReader::OpenProcessCount() const {
    return m_open.size();
}

}  // namespace melvora
