/*
 * Turns a tool id into a dialog run and a commit. run() picks one of three helpers, which build
 * their dialog from the live song and the cursor, pass on an active range selection, and give an
 * accepted result to commitToolSong. completeBarsWithRests is called on its own: its dialog just
 * collects choices, and the work is done here on a copy of the whole document. Pages and
 * selections count bars from 0 while the spin boxes count from 1, so the conversions between them
 * matter throughout.
 */
#include "dialogs/range/range_commands.h"

#include "dialogs/button_box.h"
#include "dialogs/modal_runner.h"
#include "dialogs/range/complete_bars.h"
#include "dialogs/range/range_box.h"
#include "dialogs/range/selector.h"
#include "dialogs/range/tool_options.h"
#include "dialogs/range/transpose.h"
#include "editing/document_commit.h"
#include "editing/edit_host.h"
#include "editing/measure_commit.h"
#include "editing/range_selection.h"
#include "editing/rest_filling.h"
#include "editing/track_commit.h"
#include "model/score.h"
#include "view/score_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::rangeTools {

namespace {

// Serves two ids with the same dialog. The id decides just the mode string, and the undo label is
// the dialog's window title in both cases.
void fingerPositioning(const Context& context, const Score& score, const QString& id)
{
    const ScorePage& page = context.host.page();
    const editing::Selection cursor = editing::pageCursor(page);
    dialogs::ToolOptions dialog(score.document.at("song"), cursor.track, cursor.bar,
                                id == QLatin1String("Tools_ArrangeBars") ? QStringLiteral("bars") : QStringLiteral("fingers"),
                                context.parent);
    dialog.runner = &context.runner;
    // An active selection replaces the cursor's bar that the dialog starts with. Its bars are
    // 0-based, so bars 2 to 5 are entered as 3 and 6.
    if (page.selectionActive) {
        const editing::SelectedRange range = editing::selectedRange(page);
        // The boxes are looked up by object name, so these strings must match the names
        // ToolOptions gives them. A mismatch would yield a null pointer here.
        dialog.findChild<QSpinBox*>(QStringLiteral("FirstBar"))->setValue(range.firstBar + 1);
        dialog.findChild<QSpinBox*>(QStringLiteral("LastBar"))->setValue(range.lastBar + 1);
    }
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    // The result can be moved out because the dialog is local and its result is not read again.
    commitToolSong(context, score.document, std::move(dialog.result), dialog.windowTitle());
}

void selector(const Context& context, const Score& score, const QString& id)
{
    const ScorePage& page = context.host.page();
    const editing::Selection cursor = editing::pageCursor(page);
    // Velocity is the fallback for any other id. Through run() that can only be
    // "Tools_DynamicsSetup", since the other handled ids are taken by earlier branches.
    const QString key = id == QLatin1String("Tools_LetRingSetup")   ? QStringLiteral("letRing")
                        : id == QLatin1String("Tools_PalmMuteSetup") ? QStringLiteral("palmMute")
                                                                     : QStringLiteral("velocity");
    dialogs::Selector dialog(score.document.at("song"), cursor.track, cursor.bar, key, context.parent);
    if (page.selectionActive) {
        const editing::SelectedRange range = editing::selectedRange(page);
        // These fields have to be set before the box is checked below: checking it fires the
        // dialog's toggled handler, which copies the first and last bar into the spin boxes. In
        // the other order the handler would read the initial -1 and ask for bar 0.
        dialog.selectionFirstBar = range.firstBar;
        dialog.selectionLastBar = range.lastBar;
        dialog.selectionFirstTick = range.firstTick;
        dialog.selectionLastTick = range.lastTick;
        dialog.useSelection->setEnabled(true);
        dialog.useSelection->setChecked(true);
    }
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    commitToolSong(context, score.document, std::move(dialog.result), dialog.windowTitle());
}

void transpose(const Context& context, const Score& score)
{
    const ScorePage& page = context.host.page();
    const editing::Selection cursor = editing::pageCursor(page);
    dialogs::Transpose dialog(score.document.at("song"), cursor.track, cursor.bar, context.parent, context.settingsPath);
    dialog.runner = &context.runner;
    // Without a selection setSelection is not called at all, so the dialog keeps the state its
    // constructor and the stored settings gave it.
    if (const auto selection = pageSelection(context))
        dialog.setSelection(selection->firstBar, selection->lastBar, selection->firstTick, selection->lastTick,
                            selection->voice, selection->wholeBars);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    commitToolSong(context, score.document, std::move(dialog.result), QStringLiteral("Transpose"));
}

}

// Commits the tool's song with the cursor as it stands: only the tracks the tool changed are swapped in, and a
// song equal to the document's adds no undo step.
void commitToolSong(const Context& context, const Json& document, Json song, const QString& label)
{
    // The comparison is by value over the whole song. A document without a "song" member skips it
    // and goes on to the commit.
    const auto live = document.find("song");
    if (live != document.end() && *live == song)
        return;
    editing::commitSong(context.host, label, std::move(song), editing::pageCursor(context.host.page()));
}

std::optional<dialogs::HandedSelection> pageSelection(const Context& context)
{
    const ScorePage& page = context.host.page();
    if (!page.selectionActive)
        return std::nullopt;
    const editing::SelectedRange range = editing::selectedRange(page);
    return dialogs::HandedSelection{range.firstBar, range.lastBar, range.firstTick, range.lastTick,
                                    editing::pageCursor(page).voice, page.wholeBarSelection};
}

bool handles(const QString& id)
{
    // This list and the branches of run() belong together: an id added here without its own branch
    // there would open the selector in velocity mode.
    for (const char* tool : {"Tools_AutomaticFingerPositioning", "Tools_ArrangeBars", "Tools_LetRingSetup",
                             "Tools_PalmMuteSetup", "Tools_DynamicsSetup", "Tools_Transpose", "Tools_TransposeBars"})
        if (id == QLatin1String(tool))
            return true;
    return false;
}

void run(const QString& id, const Context& context)
{
    // The shared pointer keeps this score alive while the modal dialog runs, even if the host
    // moves on to another one. The helpers hold references into it until their commit.
    const std::shared_ptr<Score> score = context.host.liveScore();
    if (score == nullptr)
        return;
    if (id == QLatin1String("Tools_AutomaticFingerPositioning") || id == QLatin1String("Tools_ArrangeBars"))
        fingerPositioning(context, *score, id);
    else if (id == QLatin1String("Tools_Transpose") || id == QLatin1String("Tools_TransposeBars"))
        transpose(context, *score);
    else if (handles(id))
        selector(context, *score, id);
}

void completeBarsWithRests(const Context& context)
{
    const std::shared_ptr<Score> score = context.host.liveScore();
    const ScorePage& page = context.host.page();
    // A playback tick of 0 or more blocks the command too, even when the host does not report that
    // it is playing.
    if (score == nullptr || context.host.loadingOrSaving() || context.host.playing() || page.playbackTick >= 0)
        return;
    const editing::Selection cursor = editing::pageCursor(page);
    dialogs::CompleteBars dialog(score->document.at("song"), cursor.track, cursor.bar, context.parent);
    dialogs::Range* range = dialog.range;
    if (page.selectionActive) {
        const editing::SelectedRange selected = editing::selectedRange(page);
        range->firstBar->setValue(selected.firstBar + 1);
        range->lastBar->setValue(selected.lastBar + 1);
    }
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;

    // The rests go into a copy, so an exception halfway through leaves the live document
    // untouched.
    Json document = score->document;
    // The index follows the order of the voice chooser: 0 is both voices, 1 the first and 2 the
    // second. completeBar takes the voice 0-based, hence the 0 and 1 below.
    const int voices = range->voiceScope->currentIndex();
    for (int track = 0; track < range->trackScope->count(); ++track) {
        if (range->trackScope->item(track)->checkState() != Qt::Checked)
            continue;
        // Both ends are included: "From bar" 3 and "To bar" 5 visit the indices 2, 3 and 4.
        for (int bar = range->firstBar->value() - 1; bar <= range->lastBar->value() - 1; ++bar) {
            if (voices == 0 || voices == 1)
                editing::completeBar(document, track, bar, 0);
            if (voices == 0 || voices == 2)
                editing::completeBar(document, track, bar, 1);
        }
    }
    // The cursor is the one read before the dialog opened.
    editing::commitDocument(context.host, QStringLiteral("Complete bars with rests"), std::move(document), cursor);
}

}
