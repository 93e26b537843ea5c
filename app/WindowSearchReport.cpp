/*
 * Turns a search's report calls into changes of the result list and the status bar. OnGuiThread
 * wraps each change in a lambda and posts it through PostToGuiThread with the session, so the
 * search's thread never touches a widget itself. SearchStarted clears the list and HitListed
 * appends rows. PlayAddressResolved and LyricsListed fill cells of rows already listed, and
 * SearchFinished writes the count.
 */
#include "app/WindowSearchReport.h"

#include <string>

#include "app/ControlOperations.h"
#include "app/GuiThreadCall.h"
#include "app/ResultListColumns.h"
#include "app/presentation/StatusTexts.h"

namespace melvora {

WindowSearchReport::WindowSearchReport(QObject* guiObject, ControlWidgets widgets,
                                       std::shared_ptr<TaskSession> session)
    : m_guiObject(guiObject), m_widgets(widgets), m_session(std::move(session)) {}

// The widgets and the operation are captured by value, so the posted call holds its own copies
// after this returns.
template <typename Operation>
void WindowSearchReport::OnGuiThread(Operation operation) {
    PostToGuiThread(
        m_guiObject, m_session,
        [widgets = m_widgets, operation = std::move(operation)] { operation(widgets); });
}

void WindowSearchReport::SearchStarted() {
    OnGuiThread([](const ControlWidgets& widgets) {
        ClearResultList(widgets);
        // The count part keeps the previous count until this search has its own.
        SetStatusText(widgets, kProgressPart, Text());
    });
}

// `hit` is copied into the lambda, because the caller's reference may be gone by the time the GUI
// thread runs it.
void WindowSearchReport::HitListed(const SongHit& hit) {
    OnGuiThread([hit](const ControlWidgets& widgets) { AppendHitRow(widgets, hit); });
}

void WindowSearchReport::PlayAddressResolved(int32_t row, const Text& playAddress) {
    OnGuiThread([row, playAddress](const ControlWidgets& widgets) {
        SetCellText(widgets, row, kPlayAddressColumn, playAddress);
    });
}

void WindowSearchReport::LyricsListed(int32_t row, const std::string& lyrics) {
    OnGuiThread(
        [row, lyrics](const ControlWidgets& widgets) { SetRowLyrics(widgets, row, lyrics); });
}

void WindowSearchReport::SearchFinished(int32_t songCount) {
    OnGuiThread([songCount](const ControlWidgets& widgets) {
        SetStatusText(widgets, kCountPart, SongCountText(songCount));
    });
}

}  // namespace melvora
