#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docking/WindowEntry.h"
#include "text/FileDescriptor.h"
#include "text/Text.h"

namespace melvora {

// Reads the exe names (the rule of ExeNameOf) of the processes that own windows, lookup after
// lookup. Each process's comm and cmdline files stay open between reads: reading them again from
// offset 0 makes the kernel write them anew, so a rename or an exec shows at once, and a process
// that has ended fails the read, upon which its id is opened afresh (it may name another process
// by now). Names are also remembered, so that a lookup in which no window is new reads nothing.
class ProcessNameReader {
public:
    ProcessNameReader() = default;
    ProcessNameReader(const ProcessNameReader&) = delete;
    ProcessNameReader& operator=(const ProcessNameReader&) = delete;

    // Reads the name now, as a fresh look at /proc would give it; empty when no such process runs.
    Text ExeNameOf(uint32_t processId);
    // The name as last read (empty for a process that did not run then); read only when this
    // process was never asked about.
    Text RememberedExeNameOf(uint32_t processId);
    // Reads every remembered name afresh, since nothing announces a process that renames itself
    // or executes another program. True when one differs from what was remembered: a process that
    // has ended counts, and so does one that now runs under an id that ran nothing before.
    bool RereadNames();
    // Closes the files of every process not in `processIds`, and forgets its name.
    void KeepOnly(const std::vector<uint32_t>& processIds);

    // Whether `window` was not among those last remembered, or belonged to another process then.
    [[nodiscard]] bool IsNewWindow(const WindowEntry& window) const;
    void RememberWindows(const std::vector<WindowEntry>& windows);

    [[nodiscard]] size_t OpenProcessCount() const;

private:
    struct OpenProcess {
        uint32_t processId = 0;
        FileDescriptor comm;
        FileDescriptor cmdline;
        // As last read.
        Text name;
    };

    static std::optional<OpenProcess> Open(uint32_t processId);

    std::vector<OpenProcess> m_open;
    // Ids asked about whose process did not run then; asked again only by RereadNames.
    std::vector<uint32_t> m_missing;
    // The windows last remembered with their process ids, sorted.
    std::vector<std::pair<WindowHandle, uint32_t>> m_windows;
};

}  // namespace melvora
