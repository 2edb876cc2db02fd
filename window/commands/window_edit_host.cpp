/*
 * Carries out the requests of the editing code on the live main window, so that code can work
 * without knowing the window's widgets. Questions are answered from the window's current state at
 * the moment of the call, and nothing is cached here. An edit goes in through installEditedScore,
 * after which the narrower notifications update the overview, cursor views, title or status bar.
 * Most calls pass straight on; those with logic of their own guard against absent widgets, hold
 * back signals or run a dialog.
 */
#include "window/commands/window_edit_host.h"

#include <QAction>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>

#include "pianoroll/piano_roll_view.h"
#include "view/score_page.h"
#include "view/score_scroll_area.h"
#include "window/main_window.h"
#include "window/status/track_overview.h"

// Hands out shared ownership, so a caller that keeps the pointer keeps that score alive even after
// another one is installed in the window.
std::shared_ptr<tesk::Score> WindowEditHost::liveScore()
{
    return window.score;
}

ScorePage& WindowEditHost::page()
{
    return *window.scorePage;
}

MemoryUndoStack& WindowEditHost::undoStack()
{
    return window.undoStack;
}

void WindowEditHost::installEditedScore(std::shared_ptr<tesk::Score> next, const tesk::editing::Selection& selection)
{
    window.installEditedScore(std::move(next), selection);
}

void WindowEditHost::tracksChanged(bool countChanged)
{
    window.showChangedTracks(countChanged);
}

bool WindowEditHost::loadingOrSaving() const
{
    return window.loading || window.saving;
}

bool WindowEditHost::playing() const
{
    return window.player.running();
}

bool WindowEditHost::pianoRollEditing() const
{
    // Asks which layout is chosen in the preferences, whereas pianoRollVisible asks whether the
    // widget exists and is on screen; the two answers can differ.
    return window.preferences.layout == QLatin1String("PianoRoll");
}

bool WindowEditHost::pianoRollVisible() const
{
    return window.pianoRoll != nullptr && window.pianoRoll->isVisible();
}

void WindowEditHost::measureChanged(int track, int bar)
{
    // The undo-stack listener hands these bars to the piano roll once the step is done.
    window.changedMeasures.insert({track, bar});
}

QString WindowEditHost::actionText(const QString& id) const
{
    // An unknown id yields a null pointer from the lookup and so an empty text.
    const QAction* action = window.actions.value(id);
    return action != nullptr ? action->text() : QString();
}

void WindowEditHost::barCellChanged(int track, int bar)
{
    window.trackOverview->updateBarCell(track, bar);
}

void WindowEditHost::barColumnsShifted(int position, bool inserted)
{
    window.trackOverview->followBarChange(position, inserted, [this](int track) { return window.trackColor(track); });
}

void WindowEditHost::barHeaderChanged(int bar)
{
    window.trackOverview->showBarHeader(bar);
}

void WindowEditHost::refreshMarkerHeader()
{
    window.refreshMarkerHeader();
}

void WindowEditHost::showTrack(int track)
{
    // A row outside the table leaves the present selection alone. Signals are blocked because
    // selecting a row in code would otherwise notify listeners as a user's click does, and the
    // earlier blocking state is put back in case a caller had already set it.
    if (track >= 0 && track < window.trackTable->rowCount()) {
        const bool blocked = window.trackTable->blockSignals(true);
        window.trackTable->selectRow(track);
        window.trackTable->blockSignals(blocked);
    }
    // The track box may be absent; when it exists it is kept in step with the table, again
    // silently.
    if (QComboBox* combo = window.interface.trackCombo) {
        const bool blocked = combo->blockSignals(true);
        combo->setCurrentIndex(track);
        combo->blockSignals(blocked);
    }
}

void WindowEditHost::syncViewsToCursor(bool scrollToCursor)
{
    window.syncViewsToCursor(scrollToCursor);
}

void WindowEditHost::syncPianoRollDuration()
{
    window.syncPianoRollDuration();
}

void WindowEditHost::syncRhythm(bool adopt)
{
    window.syncRhythm(adopt);
}

void WindowEditHost::updateWindowTitle()
{
    window.updateWindowTitle();
}

void WindowEditHost::updateStatusBar()
{
    window.updateStatusBar();
}

void WindowEditHost::focusEditingView()
{
    window.focusEditingView();
}

void WindowEditHost::auditionEdit(const tesk::Json& measure, std::int64_t tick)
{
    window.auditionEdit(measure, tick);
}

void WindowEditHost::replanPlayback()
{
    // A burst of edits leads to one re-plan, once it has settled.
    if (window.player.running())
        window.replanTimer.start();
}

void WindowEditHost::showStatusMessage(const QString& text)
{
    // No timeout is given, so the text stays until another message replaces it or it is cleared.
    window.statusBar()->showMessage(text);
}

void WindowEditHost::showStatusAccount(const tesk::editing::StatusAccount& account)
{
    window.showStatusAccount(account);
}

int WindowEditHost::verticalScroll() const
{
    return window.scrollArea->verticalScrollBar()->value();
}

void WindowEditHost::setVerticalScroll(int value)
{
    window.scrollArea->verticalScrollBar()->setValue(value);
}

tesk::editing::Selection WindowEditHost::rememberedCursor() const
{
    return window.rememberedCursor;
}

void WindowEditHost::mismatchWarningReleased()
{
    window.scorePage->update();
    // The table paints on its viewport, so the repaint has to be asked of that and not of the
    // table itself.
    window.trackOverview->viewport()->update();
}

tesk::editing::EntryState& WindowEditHost::entry()
{
    return window.entry;
}

bool WindowEditHost::actionEnabled(const QString& id) const
{
    const QAction* action = window.actions.value(id);
    // An id without an action counts as disabled.
    return action != nullptr && action->isEnabled();
}

int WindowEditHost::currentTuplet() const
{
    return window.interface.tupletNumber;
}

bool WindowEditHost::dynamicsToChord() const
{
    return window.dynamicsToChord;
}

void WindowEditHost::showWarning(const QString& title, const QString& text)
{
    // The handler may be unset, in which case the warning is dropped without a dialog.
    if (window.showWarning)
        window.showWarning(title, text);
}

void WindowEditHost::showInformation(const QString& title, const QString& text)
{
    if (window.showInformation)
        window.showInformation(title, text);
}

bool WindowEditHost::confirm(const QString& title, const QString& text, const QString& proceed)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Cancel, &window);
    // Plain text keeps a title or name containing angle brackets from being read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* going = box.addButton(proceed, QMessageBox::AcceptRole);
    // Cancel is the default, so pressing Enter at once does not go ahead.
    box.setDefaultButton(QMessageBox::Cancel);
    window.modalRunner.run(box);
    // Anything but a click on the proceed button, including closing the box, counts as a refusal.
    return box.clickedButton() == going;
}
