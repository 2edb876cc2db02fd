// The window's side of editing: thin shells over the commits and commands of editing/, the rhythm and effect
// marks of the cursor, and the cursor memory that releases a held length warning.
#include <QAction>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "editing/bar_structure.h"
#include "editing/document_commit.h"
#include "editing/dynamics.h"
#include "editing/header_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/range_edits.h"
#include "editing/rhythm_commands.h"
#include "editing/tab_entry.h"
#include "editing/voice_note_command.h"
#include "model/failure_text.h"
#include "model/score.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "window/navigation/piano_roll_sync.h"
#include "window/commands/rhythm_sync.h"
#include "window/interface/toolbar_builder.h"
#include "window/status/track_overview.h"
#include "window/commands/window_edit_host.h"

using tesk::Json;

// Gives the editing functions their way back to the window. The host is made on first use and then
// reused, so all commits of this window go through the same object.
tesk::editing::EditHost& MainWindow::edits()
{
    if (!editHost)
        editHost = std::make_unique<WindowEditHost>(*this);
    return *editHost;
}

void MainWindow::commitSingleMeasure(const QString& label, int track, int bar, Json measure, const Selection& after,
                                     bool audition)
{
    // The measure is moved on because it was taken by value; the caller's copy is not needed after
    // the commit.
    tesk::editing::commitSingleMeasure(edits(), label, track, bar, std::move(measure), after, audition);
}

void MainWindow::applyMeasure(int track, int bar, const Json& measure, bool relayout, bool audition)
{
    tesk::editing::applyMeasure(edits(), track, bar, measure, relayout, audition);
}

void MainWindow::commitDocument(const QString& label, Json document, const Selection& after)
{
    tesk::editing::commitDocument(edits(), label, std::move(document), after);
}

// Without a score this returns a null Json, which callers have to expect before they read fields
// from it.
Json MainWindow::trackWorkingCopy() const
{
    return score != nullptr ? tesk::editing::trackWorkingCopy(*score, *scorePage) : Json();
}

void MainWindow::commitHeaders(const QString& label, std::map<int, Json> headers)
{
    tesk::editing::commitHeaders(edits(), label, std::move(headers));
}

void MainWindow::commitStartingTempo(const Json& tempo)
{
    tesk::editing::commitStartingTempo(edits(), tempo);
}

void MainWindow::commitInsertBar(const QString& label, int position, int templateBar, const Selection& after,
                                 std::optional<tesk::editing::MeasureReplacement> replacement)
{
    tesk::editing::commitInsertBar(edits(), label, position, templateBar, after, std::move(replacement));
}

// Catches failures itself, so they appear as information under "Bar editing" and do not reach the
// warning in dispatch, which would carry the label of the command.
void MainWindow::barCommand(const QString& id)
{
    try {
        tesk::editing::barCommand(edits(), id);
    } catch (const std::exception& error) {
        showInformation(QStringLiteral("Bar editing"), tesk::failureText(error));
    }
}

void MainWindow::trackCommand(const QString& id)
{
    try {
        tesk::editing::trackCommand(edits(), id);
    } catch (const std::exception& error) {
        showInformation(QStringLiteral("Track editing"), tesk::failureText(error));
    }
}

// There is no catch here: run as a command, an exception passes through runCommand to dispatch and
// is shown there.
void MainWindow::moveVoiceNote()
{
    tesk::editing::moveVoiceNote(edits());
}

// The common entry for typed keys and for commands that stand for a key, such as the dead and
// ghost note commands. Exceptions go to the caller: runEntry puts them in the status bar, dispatch
// in a box.
void MainWindow::editSelection(int key, Qt::KeyboardModifiers modifiers)
{
    tesk::editing::editSelection(edits(), key, modifiers);
}

void MainWindow::extendSelection(int key, bool bars)
{
    tesk::editing::extendSelection(edits(), key, bars);
}

void MainWindow::rhythmCommand(const QString& id)
{
    tesk::editing::rhythmCommand(edits(), id);
}

void MainWindow::dynamicCommand(const QString& id)
{
    tesk::editing::dynamicCommand(edits(), id);
}

// Failures while typing notes go to the status bar, as a message box after a key would interrupt
// the typing.
void MainWindow::runEntry(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        statusBar()->showMessage(tesk::failureText(error));
    }
}

void MainWindow::scoreKeyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    const tesk::availability::RefreshBatch::Hold oneRefresh(actionRefreshes);
    // runEntry swallows a failed edit, so the focus and the pending action refresh below are
    // handled either way.
    runEntry([&] { editSelection(key, modifiers); });
    runGuarded(QStringLiteral("Score"), [&] {
        focusEditingView();
        actionRefreshes.flush();
    });
}

// Enters a fret chosen by number through the same path as a typed digit. For fret 12, forcedFret
// becomes 12 and a 0 key is sent, which stands for the forced fret instead of fret 0. With a range
// selected it does nothing.
void MainWindow::enterContextFret(int fret)
{
    if (scorePage->selectionActive)
        return;
    // The override holds for this one key only, whatever becomes of it.
    struct Reset {
        MainWindow& window;
        // As a destructor this runs on each way out, including an exception, so a later 0 key
        // means fret 0 again and starts no two-digit number.
        ~Reset() { window.forcedFret = window.pendingFretDigit = -1; }
    } reset{*this};
    forcedFret = fret;
    // A digit typed just before must not combine with the key sent below.
    pendingFretDigit = -1;
    const tesk::availability::RefreshBatch::Hold oneRefresh(actionRefreshes);
    runEntry([&] { editSelection(Qt::Key_0, Qt::NoModifier); });
    runGuarded(QStringLiteral("Score"), [&] { actionRefreshes.flush(); });
}

void MainWindow::deleteSelectedNotes()
{
    // In the piano roll the shortcut deletes the piano roll's own selection once it exists.
    const tesk::availability::RefreshBatch::Hold oneRefresh(actionRefreshes);
    // In the piano roll layout nothing is deleted here; only the action states are refreshed.
    if (preferences.layout != QLatin1String("PianoRoll"))
        runEntry([&] { editSelection(Qt::Key_Delete, Qt::NoModifier); });
    runGuarded(QStringLiteral("Delete"), [&] { refreshActionStates(); });
}

void MainWindow::toggleTuplet()
{
    // The id is put together from the chosen number: with 3 it is Rhythm_Tuplet_3. It goes through
    // dispatch, so a disabled tuplet action makes the button do nothing.
    dispatch(QStringLiteral("Rhythm_Tuplet_") + QString::number(interface.tupletNumber), QStringLiteral("Tuplet"));
    // The button shows the cursor beat's tuplet, whatever the click did to its check mark.
    runGuarded(QStringLiteral("Tuplet"), [&] { syncRhythm(false); });
}

void MainWindow::chooseTuplet(int number, const QIcon& icon)
{
    interface.tupletNumber = number;
    if (interface.tupletToggle != nullptr) {
        interface.tupletToggle->setIcon(icon);
        interface.tupletToggle->setToolTip(QStringLiteral("Toggle %1-tuplet").arg(number));
    }
    // Choosing only names the tuplet that "/" and the button apply; the note stays as it is until then.
}

// Compares the cursor with the one seen last time. Leaving a bar releases its held length warning;
// arriving at another beat takes that beat's duration for new notes. The string is fixed at 1 in
// the comparison, so moving between strings does not count as a move.
void MainWindow::syncPianoRollDuration()
{
    const Selection cursor{scorePage->currentTrack, scorePage->cursorBar, scorePage->cursorVoice,
                           scorePage->cursorBeat, 1};
    const Selection remembered = rememberedCursor;
    // Stored before the early returns, so the next call compares with this position whatever
    // happens below.
    rememberedCursor = cursor;
    if (score == nullptr)
        return;
    const bool leftBar = remembered.track != cursor.track || remembered.bar != cursor.bar;
    // The remembered place can lie outside the score by now, for example after a track or bar was
    // removed, so both indexes are checked before they are used.
    if (leftBar && remembered.track >= 0 && static_cast<std::size_t>(remembered.track) < score->tracks.size()
        && remembered.bar >= 0 && remembered.bar < score->barCount) {
        tesk::Measure& record =
            score->tracks[static_cast<std::size_t>(remembered.track)].measures[static_cast<std::size_t>(remembered.bar)];
        if (record.suppressMismatchWarning) {
            record.suppressMismatchWarning = false;
            scorePage->update();
            trackOverview->viewport()->update();
        }
    }
    // If the cursor has not moved, the entry duration stays: a length picked for the next note
    // would otherwise be overwritten by the beat under the cursor.
    if (remembered == cursor || preferences.layout == QLatin1String("PianoRoll"))
        return;
    const Json* beat = tesk::rhythmSync::cursorBeat(*score, cursor.track, cursor.bar, cursor.voice, cursor.beat);
    // A beat with status 0 or without a duration gives no length to take over, and the previous
    // entry duration remains.
    if (beat != nullptr && tesk::editing::beatStatus(*beat) != 0 && beat->contains("duration"))
        entryDuration = beat->at("duration");
}

// Brings the check marks, the tuplet button and the entry values in line with the cursor.
// setChecked does not emit triggered, so setting marks here does not start the commands behind
// them. With adopt true the tuplet under the cursor also becomes the one the button applies.
void MainWindow::syncRhythm(bool adopt)
{
    if (QAction* first = actions.value(QStringLiteral("Voice_Edit_1")))
        first->setChecked(scorePage->cursorVoice == 0);
    if (QAction* second = actions.value(QStringLiteral("Voice_Edit_2")))
        second->setChecked(scorePage->cursorVoice == 1);
    if (score == nullptr)
        return;
    updateTempoAction();

    const ScorePage& page = *scorePage;
    tesk::rhythmSync::Cursor cursor;
    cursor.at = tesk::editing::pageCursor(page);
    cursor.rangeSelection = page.selectionActive;
    cursor.wholeBarSelection = page.wholeBarSelection;
    cursor.anchorBar = page.selectionAnchor.bar;
    cursor.endBar = page.selectionEnd.bar;
    cursor.selectionContains = [&page](int bar, std::int64_t tick) { return page.selectionContains(bar, tick); };
    const bool pianoRollLayout = preferences.layout == QLatin1String("PianoRoll");
    const tesk::rhythmSync::Marks marks = tesk::rhythmSync::marksAt(*score, cursor, entryDuration, pianoRollLayout);
    for (const auto& [id, checked] : marks.checks)
        if (QAction* action = actions.value(id))
            action->setChecked(checked);
    if (QAction* bracket = actions.value(QStringLiteral("Note_ForceTupletBracket")))
        bracket->setChecked(marks.forceTupletBracket);

    if (QAction* toggle = interface.tupletToggle) {
        // The beat is in a tuplet if the two numbers differ: 3 in the time of 2 is one, 1 in the
        // time of 1 is not.
        const bool tuplet = marks.tupletEnters != marks.tupletTimes;
        if (adopt && tuplet) {
            const QString name = QStringLiteral("TupletChoice_") + QString::number(marks.tupletEnters);
            // A tuplet without an entry among the choices leaves number and icon as they were; the
            // button is still shown checked.
            if (auto* choice = findChild<QAction*>(name)) {
                interface.tupletNumber = marks.tupletEnters;
                toggle->setIcon(choice->icon());
                toggle->setToolTip(QStringLiteral("Toggle %1-tuplet").arg(marks.tupletEnters));
                choice->setChecked(true);
            }
        }
        toggle->setChecked(tuplet);
    }
    // The widths are fitted again only when the text has changed, as this method runs often while
    // the cursor moves.
    if (QAction* sound = actions.value(QStringLiteral("Note_SoundDuration")); sound != nullptr
        && sound->text() != marks.soundDuration) {
        sound->setText(marks.soundDuration);
        tesk::ui::fitToolButtonWidths(*this);
    }
    tesk::ui::showEffectChoices(interface, adopt);

    // Where the cursor gives no velocity, the last one stays in force for new notes and for the
    // dynamic mark below.
    if (marks.velocity)
        entryVelocity = *marks.velocity;
    const int level = tesk::rhythmSync::dynamicLevel(entryVelocity);
    const auto& names = tesk::rhythmSync::dynamicNames();
    // The loop also unchecks the other dynamics, so at most the one at the current level stays
    // marked.
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        if (QAction* dynamic = actions.value(QStringLiteral("Dynamic_") + names[static_cast<std::size_t>(i)]))
            dynamic->setChecked(i == level);
    if (QAction* chord = actions.value(QStringLiteral("Dynamic_ApplyToChord")))
        chord->setChecked(dynamicsToChord);

    scorePage->insertDuration = marks.entryLength;
    // New notes of the piano roll take the entry duration.
    if (pianoRoll != nullptr && pianoRollLayout)
        tesk::pianoRollSync::setInsertionLength(*pianoRoll, tesk::pianoRollSync::insertionLength(entryDuration));
    scorePage->updateAppendCursor();
    requestActionRefresh();
}

// Shows the tempo that holds at the cursor, or at the playing position, as the text of the tempo
// action. A page without a score reads the tempo at tick 0.
void MainWindow::updateTempoAction()
{
    if (score == nullptr || scorePage == nullptr)
        return;
    // The playing position stands in for the cursor once playback exists.
    const std::int64_t tick = scorePage->score != nullptr ? scorePage->cursorTick() : 0;
    const QString text = QString::number(tesk::rhythmSync::shownTempo(scorePage->tempoLane.valueAt(tick)));
    QAction* tempo = actions.value(QStringLiteral("Tempo_StartingTempo"));
    // An unchanged text ends the method here, which spares the toolbars a new fitting on every
    // cursor move.
    if (tempo == nullptr || tempo->iconText() == text)
        return;
    tempo->setIconText(text);
    // The buttons showing the action get the text directly as well. A toolbar without the action
    // gives a null widget, which the cast passes on as null and the condition skips.
    for (QToolBar* toolbar : std::as_const(toolbars))
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(tempo)))
            button->setText(text);
    tesk::ui::fitToolButtonWidths(*this);
}
