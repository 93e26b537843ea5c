#pragma once

#include <cstdint>
#include <string>

#include "activation/ActivateTrack.h"
#include "app/ControlWidgets.h"
#include "report/SongHit.h"
#include "text/Text.h"

namespace melvora {

// The operations on the result list 歌曲超级列表框 and the status bar 状态条1 that the reports
// of the search and the activation come down to. GUI thread only.

void ClearResultList(const ControlWidgets& widgets);
// Appends a row showing the hit in its first four cells, the address cell left empty.
void AppendHitRow(const ControlWidgets& widgets, const SongHit& hit);
// A row or column that does not exist is left alone.
void SetCellText(const ControlWidgets& widgets, int32_t row, int32_t column, const Text& text);
// Empty for a row or column that does not exist.
Text CellText(const ControlWidgets& widgets, int32_t row, int32_t column);
// The first selected row, -1 when none is.
int32_t CurrentSelection(const ControlWidgets& widgets);
// The song name, play address, file hash, ID and lyrics of the first selected row; empty when
// none is.
activation::TrackRequest SelectedTrack(const ControlWidgets& widgets);
// Keeps the lyrics (UTF-8) of a row with it, for its activation; a missing row is left alone.
void SetRowLyrics(const ControlWidgets& widgets, int32_t row, const std::string& lyrics);
std::string RowLyrics(const ControlWidgets& widgets, int32_t row);
// Shows `playAddress` in `row` when that row still shows the song of `fileHash`.
void SetPlayAddressOfHash(const ControlWidgets& widgets, int32_t row, const Text& fileHash,
                          const Text& playAddress);

// Status part 0 (the song count) or 1 (progress); another part number is ignored.
void SetStatusText(const ControlWidgets& widgets, int32_t part, const Text& text);

}  // namespace melvora
