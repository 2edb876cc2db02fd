// The window's side of the effect, notation, position and quick-edit commands: thin shells over editing/effects.
#include "editing/effects/engraving_marks.h"
#include "editing/effects/note_effects.h"
#include "editing/effects/note_position.h"
#include "editing/effects/quick_edits.h"
#include "editing/effects/slides_marks.h"
#include "view/score_page.h"
#include "window/main_window.h"

void MainWindow::noteEffectCommand(const QString& id)
{
    tesk::editing::noteEffectCommand(edits(), id);
}

void MainWindow::articulationCommand(const QString& id)
{
    tesk::editing::articulationCommand(edits(), id);
}

void MainWindow::notationMarkCommand(const QString& id)
{
    tesk::editing::notationMarkCommand(edits(), id);
}

void MainWindow::slideCommand(int code)
{
    tesk::editing::slideCommand(edits(), code);
}

void MainWindow::octaveCommand(int value)
{
    tesk::editing::octaveCommand(edits(), value);
}

void MainWindow::tremoloPickingCommand(int value)
{
    tesk::editing::tremoloPickingCommand(edits(), value);
}

void MainWindow::wahCommand(int value)
{
    tesk::editing::wahCommand(edits(), value);
}

void MainWindow::forceTupletBracketCommand()
{
    tesk::editing::forceTupletBracketCommand(edits());
}

void MainWindow::beamCommand(const QString& id)
{
    tesk::editing::beamCommand(edits(), id);
}

void MainWindow::notationCommand(const QString& id)
{
    tesk::editing::notationCommand(edits(), id);
}

void MainWindow::notePositionCommand(const QString& id)
{
    tesk::editing::notePositionCommand(edits(), id);
}

tesk::editing::PositionTarget MainWindow::notePositionTarget(const QString& id)
{
    // Without a score the answer is a default-constructed target. The test has to come first,
    // because the call below dereferences the pointer.
    if (score == nullptr)
        return {};
    // Unlike the commands around it, this is a query: it takes the score itself and the cursor
    // drawn from the same edits() the commands receive.
    return tesk::editing::notePositionTarget(*score, tesk::editing::positionCursor(edits()), id);
}

void MainWindow::beatQuickEdit(const QString& id)
{
    // "Beat_Link" ties the beat, and every other id falls through to copying it to the end. A
    // further quick edit routed here therefore needs its own branch, or it would copy. The tie
    // alone takes the entry duration.
    if (id == QLatin1String("Beat_Link"))
        tesk::editing::tieBeatCommand(edits(), entryDuration);
    else
        tesk::editing::copyBeatToEndCommand(edits());
}

void MainWindow::tieNoteCommand()
{
    tesk::editing::tieNoteCommand(edits(), entryDuration);
}

void MainWindow::switchVoice(int voice)
{
    tesk::editing::switchVoice(edits(), voice);
}

void MainWindow::selectAll()
{
    // A false result ends the command before any view is scrolled, repainted or given the focus.
    if (!tesk::editing::selectAll(edits()))
        return;
    // The views follow the new cursor first, then the page is marked for repainting and the
    // keyboard focus goes back to the editing view.
    syncViewsToCursor(true);
    scorePage->update();
    focusEditingView();
}
