/*
 * Adapts the main window to the EditHost interface through which editing code reads state and
 * reports changes. Its one member is a reference to the window, so copies of the state cannot go
 * stale here. Calls fall into three groups: questions about the current state, notices that a part
 * of the score changed, and messages or dialogs for the user.
 */
#pragma once
// The main window as the commits see it: its score, page and history, and the views that follow an edit.
#include "editing/edit_host.h"

// A forward declaration is enough for a reference, which spares users of this header the whole
// window header.
class MainWindow;

class WindowEditHost : public tesk::editing::EditHost {
public:
    // The window is stored by reference and must outlive this host.
    explicit WindowEditHost(MainWindow& window) : window(window) {}

    std::shared_ptr<tesk::Score> liveScore() override;
    ScorePage& page() override;
    MemoryUndoStack& undoStack() override;
    void installEditedScore(std::shared_ptr<tesk::Score> next, const tesk::editing::Selection& selection) override;
    void tracksChanged(bool countChanged) override;
    bool loadingOrSaving() const override;
    bool playing() const override;
    bool pianoRollEditing() const override;
    bool pianoRollVisible() const override;
    QString actionText(const QString& id) const override;
    // Only notes the bar; the piano roll receives it when the undo step is done.
    void measureChanged(int track, int bar) override;
    void barCellChanged(int track, int bar) override;
    void barColumnsShifted(int position, bool inserted) override;
    void barHeaderChanged(int bar) override;
    void refreshMarkerHeader() override;
    void showTrack(int track) override;
    void syncViewsToCursor(bool scrollToCursor) override;
    void syncPianoRollDuration() override;
    void syncRhythm(bool adopt) override;
    void updateWindowTitle() override;
    void updateStatusBar() override;
    void focusEditingView() override;
    void auditionEdit(const tesk::Json& measure, std::int64_t tick) override;
    // Has no effect unless the player is running.
    void replanPlayback() override;
    void showStatusMessage(const QString& text) override;
    void showStatusAccount(const tesk::editing::StatusAccount& account) override;
    int verticalScroll() const override;
    void setVerticalScroll(int value) override;
    tesk::editing::Selection rememberedCursor() const override;
    void mismatchWarningReleased() override;
    tesk::editing::EntryState& entry() override;
    bool actionEnabled(const QString& id) const override;
    int currentTuplet() const override;
    bool dynamicsToChord() const override;
    void showWarning(const QString& title, const QString& text) override;
    void showInformation(const QString& title, const QString& text) override;
    // True only when the user clicks the button labelled with `proceed`.
    bool confirm(const QString& title, const QString& text, const QString& proceed) override;

private:
    MainWindow& window;
};
