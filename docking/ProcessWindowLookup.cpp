#include "docking/ProcessWindowLookup.h"

#include <algorithm>
#include <utility>

#include "docking/WindowMatching.h"

namespace melvora {

int32_t ListWindows(WindowLookup& lookup, std::vector<WindowEntry>& collectedWindows,
                    std::vector<WindowEntry>& windows) {
    lookup.CollectVisibleWindows(collectedWindows);
    windows.assign(collectedWindows.begin(), collectedWindows.end());
    collectedWindows.clear();
    return static_cast<int32_t>(windows.size());
}

std::vector<ProcessEntry> ProcessesOwning(const std::vector<WindowEntry>& windows,
                                          ProcessNameReader& names) {
    // A new window is the only sign X gives of a process worth a fresh look: its owner may have
    // taken over an ended process's id, or have been started as something else since.
    std::vector<uint32_t> ownersOfNewWindows;
    for (const WindowEntry& window : windows) {
        if (names.IsNewWindow(window)) {
            ownersOfNewWindows.push_back(window.processId);
        }
    }
    std::vector<uint32_t> seen;
    std::vector<ProcessEntry> processes;
    for (const WindowEntry& window : windows) {
        const uint32_t processId = window.processId;
        if (processId == 0 || std::find(seen.begin(), seen.end(), processId) != seen.end()) {
            continue;
        }
        seen.push_back(processId);
        const bool ownsNewWindow = std::find(ownersOfNewWindows.begin(), ownersOfNewWindows.end(),
                                             processId) != ownersOfNewWindows.end();
        Text exeName =
            ownsNewWindow ? names.ExeNameOf(processId) : names.RememberedExeNameOf(processId);
        if (!exeName.empty()) {
            processes.push_back({.processId = processId, .exeName = std::move(exeName)});
        }
    }
    names.KeepOnly(seen);
    names.RememberWindows(windows);
    return processes;
}

WindowHandle FindProcessWindow(WindowLookup& lookup, std::vector<WindowEntry>& collectedWindows,
                               ProcessNameReader& names, const Text& processName,
                               const Text& className, const Text& title) {
    if (processName.empty() && className.empty() && title.empty()) {
        return kNoWindowSought;
    }
    std::vector<WindowEntry> windows;
    ListWindows(lookup, collectedWindows, windows);
    // Without a process name the processes play no part in the match.
    const std::vector<ProcessEntry> processes =
        processName.empty() ? std::vector<ProcessEntry>() : ProcessesOwning(windows, names);
    return MatchProcessWindow(processes, windows, processName, className, title);
}

}  // namespace melvora
