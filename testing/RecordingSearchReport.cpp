/*
 * Keeps a SearchReport's callbacks in memory for tests. Each logged callback first goes through
 * Record, which logs its name and runs the hook, and only then applies its effect under the mutex,
 * so a hook sees the state from before the call. Accessors return copies taken under that mutex.
 */
#include "testing/RecordingSearchReport.h"

namespace melvora {

void PrintTo(const SongHit& hit, std::ostream* out) {
    *out << "{";
    PrintTo(hit.songName, out);
    *out << ", ";
    PrintTo(hit.singerName, out);
    *out << ", ";
    PrintTo(hit.fileHash, out);
    *out << ", ";
    PrintTo(hit.id, out);
    *out << "}";
}

}  // namespace melvora

namespace melvora::testing {

namespace {
// Index of the play address in a Row, after name, singer, hash and ID.
constexpr std::size_t kPlayAddressField = 4;
}

void RecordingSearchReport::SearchStarted() {
    Record("started");
    std::lock_guard lock(m_mutex);
    // Rows and lyrics start afresh with each search, while the call log and the counts keep
    // growing across searches.
    m_rows.clear();
    m_lyrics.clear();
}

void RecordingSearchReport::HitListed(const SongHit& hit) {
    // The row count before the push is the new row's index, so the first hit logs "hit 0"; its
    // play address starts empty.
    Record("hit " + std::to_string(RowCount()));
    std::lock_guard lock(m_mutex);
    m_rows.push_back({hit.songName, hit.singerName, hit.fileHash, hit.id, Text()});
}

void RecordingSearchReport::PlayAddressResolved(int32_t row, const Text& playAddress) {
    Record("address " + std::to_string(row));
    std::lock_guard lock(m_mutex);
    // A row outside the list is still logged, then ignored.
    if (row >= 0 && row < static_cast<int32_t>(m_rows.size())) {
        m_rows[static_cast<std::size_t>(row)][kPlayAddressField] = playAddress;
    }
}

void RecordingSearchReport::LyricsListed(int32_t row, const std::string& lyrics) {
    // Neither logged nor hooked; a later call for the same row replaces the earlier lyrics.
    std::lock_guard lock(m_mutex);
    m_lyrics[row] = lyrics;
}

std::map<int32_t, std::string> RecordingSearchReport::Lyrics() {
    std::lock_guard lock(m_mutex);
    return m_lyrics;
}

void RecordingSearchReport::SearchFinished(int32_t songCount) {
    Record("finished " + std::to_string(songCount));
    std::lock_guard lock(m_mutex);
    m_counts.push_back(songCount);
}

void RecordingSearchReport::BeforeEachCall(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

std::vector<std::string> RecordingSearchReport::Calls() {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<RecordingSearchReport::Row> RecordingSearchReport::Rows() {
    std::lock_guard lock(m_mutex);
    return m_rows;
}

int32_t RecordingSearchReport::RowCount() {
    std::lock_guard lock(m_mutex);
    return static_cast<int32_t>(m_rows.size());
}

std::vector<int32_t> RecordingSearchReport::Counts() {
    std::lock_guard lock(m_mutex);
    return m_counts;
}

void RecordingSearchReport::Record(const std::string& call) {
    std::function<void(const std::string&)> hook;
    {
        // The hook is copied and run after the lock is released, so it may call Rows() or Calls()
        // without deadlocking on the non-recursive mutex.
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        hook = m_hook;
    }
    if (hook) {
        hook(call);
    }
}

}  // namespace melvora::testing
