/*
 * Reads and writes the search result table behind the window. Each search hit is appended as a row
 * with one cell per column, cells are read back as Text, and the selected row is gathered into the
 * TrackRequest an activation works from. Every access is bounds-checked, so a row of -1 (nothing
 * selected) or a cleared list gives empty values instead of touching a missing cell. Lyrics ride
 * on the song-name cell under their own role, and an address found later is written back only
 * while the row still holds the same song.
 */
#include "app/ControlOperations.h"

#include <QLabel>
#include <QTableWidget>

#include "app/QtText.h"
#include "app/ResultListColumns.h"

namespace melvora {

namespace {

// Where a row keeps the lyrics its play data carried; they are not shown.
constexpr int kLyricsRole = Qt::UserRole + 1;

bool HasCell(const QTableWidget& list, int32_t row, int32_t column) {
    return row >= 0 && row < list.rowCount() && column >= 0 && column < list.columnCount();
}

}  // namespace

void ClearResultList(const ControlWidgets& widgets) {
    widgets.resultList->setRowCount(0);
}

void AppendHitRow(const ControlWidgets& widgets, const SongHit& hit) {
    QTableWidget& list = *widgets.resultList;
    const int row = list.rowCount();
    list.insertRow(row);
    // Every cell is made up front with its column's alignment, so later writes, such as of the
    // play address, find an item there.
    for (int column = 0; column < list.columnCount(); ++column) {
        auto* cell = new QTableWidgetItem();
        cell->setTextAlignment(ResultListColumnAlignment(column));
        list.setItem(row, column, cell);
    }
    SetCellText(widgets, row, kSongNameColumn, hit.songName);
    SetCellText(widgets, row, kSingerNameColumn, hit.singerName);
    SetCellText(widgets, row, kFileHashColumn, hit.fileHash);
    SetCellText(widgets, row, kIdColumn, hit.id);
}

void SetCellText(const ControlWidgets& widgets, int32_t row, int32_t column, const Text& text) {
    QTableWidget& list = *widgets.resultList;
    if (!HasCell(list, row, column)) {
        return;
    }
    QTableWidgetItem* cell = list.item(row, column);
    // A missing cell is made here with the same alignment AppendHitRow would give it.
    if (cell == nullptr) {
        cell = new QTableWidgetItem();
        cell->setTextAlignment(ResultListColumnAlignment(column));
        list.setItem(row, column, cell);
    }
    cell->setText(ToQString(text));
}

Text CellText(const ControlWidgets& widgets, int32_t row, int32_t column) {
    const QTableWidget& list = *widgets.resultList;
    // An out-of-range row, such as the -1 of an empty selection, reads as empty text.
    if (!HasCell(list, row, column) || list.item(row, column) == nullptr) {
        return {};
    }
    return FromQString(list.item(row, column)->text());
}

int32_t CurrentSelection(const ControlWidgets& widgets) {
    // Selected rows need not come in order, so the smallest wins. With rows 4 and 2 selected,
    // first becomes 4 and then 2.
    int32_t first = -1;
    const auto rows = widgets.resultList->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        if (first < 0 || index.row() < first) {
            first = index.row();
        }
    }
    return first;
}

void SetRowLyrics(const ControlWidgets& widgets, int32_t row, const std::string& lyrics) {
    QTableWidget& list = *widgets.resultList;
    if (!HasCell(list, row, kSongNameColumn) || list.item(row, kSongNameColumn) == nullptr) {
        return;
    }
    // Stored as raw bytes, so RowLyrics hands back exactly these bytes with no text conversion.
    list.item(row, kSongNameColumn)
        ->setData(kLyricsRole, QByteArray(lyrics.data(), static_cast<qsizetype>(lyrics.size())));
}

std::string RowLyrics(const ControlWidgets& widgets, int32_t row) {
    const QTableWidget& list = *widgets.resultList;
    if (!HasCell(list, row, kSongNameColumn) || list.item(row, kSongNameColumn) == nullptr) {
        return {};
    }
    return list.item(row, kSongNameColumn)->data(kLyricsRole).toByteArray().toStdString();
}

activation::TrackRequest SelectedTrack(const ControlWidgets& widgets) {
    const int32_t row = CurrentSelection(widgets);
    // With nothing selected, the row is -1 and every field comes back empty, so an activation of
    // it fails for want of an address.
    return {.songName = CellText(widgets, row, kSongNameColumn),
            .playAddress = CellText(widgets, row, kPlayAddressColumn),
            .fileHash = CellText(widgets, row, kFileHashColumn),
            .id = CellText(widgets, row, kIdColumn),
            .lyrics = RowLyrics(widgets, row)};
}

void SetPlayAddressOfHash(const ControlWidgets& widgets, int32_t row, const Text& fileHash,
                          const Text& playAddress) {
    // A newer search may have refilled the list while the address was being found: the row
    // must still show the same song.
    if (!fileHash.empty() && CellText(widgets, row, kFileHashColumn) == fileHash) {
        SetCellText(widgets, row, kPlayAddressColumn, playAddress);
    }
}

void SetStatusText(const ControlWidgets& widgets, int32_t part, const Text& text) {
    // A part outside the status bar is ignored.
    if (part < 0 || part >= static_cast<int32_t>(widgets.statusParts.size())) {
        return;
    }
    widgets.statusParts[static_cast<size_t>(part)]->setText(ToQString(text));
}

}  // namespace melvora
