// The window's side of the dialog router and the clipboard: the router's flows on this window, and the
// clipboard's questions through the window's modal runner.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolBar>

#include "editing/clipboard/clipboard_command.h"
#include "dialogs/range/pitch_tool_placement.h"
#include "editing/clipboard/shared_clipboard.h"
#include "model/score.h"
#include "view/score_page.h"
#include "window/commands/clipboard_questions.h"
#include "window/commands/dialog_router.h"
#include "dialogs/mix/mix_table_command.h"
#include "window/main_window.h"

namespace {

// The pitch tools' placement for notes pasted with Keep Notes, its question titled by the tool.
tesk::editing::KeptNotesPlacement keptNotesPlacement(MainWindow& window, const tesk::dialogs::PitchTool& tool)
{
    // The tool is captured by value because this callback outlives the function's parameter. The
    // window is held by reference and must outlive the callback.
    return [&window, tool](const tesk::Json& song, const tesk::Json& moved, const std::vector<int>& tracks,
                           const tesk::editing::StruckTiesByTrack& struck) {
        return tesk::dialogs::placeMovedNotes(window, &window, &window.modalRunner, tool, song, moved, tracks,
                                              &struck);
    };
}

// Binds the clipboard flow's questions to one window. The callbacks run only when the flow asks,
// and the bar range question dereferences the score, so a score must be present by then.
tesk::editing::ClipboardQuestions questionsOf(MainWindow& window)
{
    tesk::editing::ClipboardQuestions questions;
    questions.barRange = [&window](const tesk::editing::BarRangeRequest& request) {
        return tesk::clipboardQuestions::askBarRange(window.modalRunner, &window, window.score->document.at("song"),
                                                     window.scorePage->currentTrack, request);
    };
    questions.keepNotes = [&window] {
        return tesk::clipboardQuestions::askKeepNotes(window.modalRunner, &window, window.assetsDirectory);
    };
    // Both placements run the same code and differ only in the tool, one for pasted bars and one
    // for pasted notes.
    questions.placeKeptNotes = keptNotesPlacement(window, tesk::clipboardQuestions::pasteBarsTool());
    questions.placePastedNotes = keptNotesPlacement(window, tesk::clipboardQuestions::pasteNotesTool());
    return questions;
}

}

// Fills a table of flows for the router and returns its answer, which tells the command chain
// whether the identifier was taken. The table is rebuilt on each call and its callbacks capture
// this window.
bool MainWindow::dialogCommand(const QString& id)
{
    tesk::dialogRouter::Flows flows;
    // A callback and not a stored flag, so the router gets the state at the moment it asks.
    flows.ready = [this] { return score != nullptr && !loading && !saving; };
    flows.clipboard = [this](const QString& command) { clipboardCommand(command); };
    flows.drumMachine = [this] {
        if (percussionToolbar == nullptr)
            return;
        // The toolbar follows the action's tick, so the action must already have its new state
        // when this runs. Raising is skipped when the toolbar has just been hidden.
        percussionToolbar->setVisible(isActionChecked(QStringLiteral("View_DrumMachine")));
        if (percussionToolbar->isVisible())
            percussionToolbar->raise();
    };
    flows.clearBars = [this] { tesk::editing::clearBarsCommand(edits(), questionsOf(*this)); };
    flows.barNotation = [this](const QString& command) { tesk::barCommands::run(command, barCommandContext()); };
    flows.startingTempo = [this] { startingTempoCommand(); };
    flows.loop = [this] { loopCommand(); };
    flows.effect = [this](const QString& command) { tesk::effectCommands::run(command, effectCommandContext()); };
    flows.rangeTool = [this](const QString& command) { tesk::rangeTools::run(command, rangeToolContext()); };
    flows.scales = [this] { scalesCommand(); };
    flows.scaleDetection = [this] { openIntelligentScaleDetection({}); };
    flows.modalShift = [this] { modalShiftCommand(); };
    flows.importMidi = [this] { importMidi(); };
    flows.output = [this](const QString& command) { outputCommand(command); };
    flows.trackInsert = [this] { insertTrackCommand(); };
    flows.mixTable = [this] {
        tesk::mixTableCommand::run(effectCommandContext(), [this](const tesk::Json& track) { return trackPatchNames(track); });
    };
    // Only "Settings_Midi" is singled out; any other command the router sends here opens the
    // shortcuts. A further settings command therefore needs its own branch.
    flows.settings = [this](const QString& command) {
        if (command == QLatin1String("Settings_Midi"))
            audioSettingsCommand();
        else
            shortcutsCommand();
    };
    // The notice names the command by its action's text, or by the bare identifier when no action
    // is registered under it.
    flows.later = [this](const QString& command) {
        const QAction* action = actions.value(command);
        showNotImplemented(action != nullptr ? action->text() : command);
    };
    // After the warning the rhythm controls are synchronised again, since the failed command may
    // have left them showing something else.
    flows.failed = [this](const QString& message) {
        showWarning(QStringLiteral("Menu command"), message);
        syncRhythm(false);
    };
    return tesk::dialogRouter::route(id, flows);
}

// The clipboard flow receives the window's note and bar clipboards along with freshly built
// questions, so their contents carry over from one command to the next.
void MainWindow::clipboardCommand(const QString& id)
{
    tesk::editing::clipboardCommand(edits(), id, clipboardNotes, clipboardBars, questionsOf(*this));
    // A paste read the clipboard afresh; what it found decides the next availability.
    refreshClipboardKind();
}

// Stores the kind that the next recompute of the action states reads. It does not recompute them
// itself, so a caller that needs the actions updated has to ask for that separately.
void MainWindow::refreshClipboardKind()
{
    clipboardKind = QString::fromStdString(tesk::sharedClipboard::availableKind());
}
