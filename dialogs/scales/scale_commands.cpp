#include "dialogs/scales/scale_commands.h"

#include "dialogs/modal_runner.h"
#include "dialogs/scales/modal_shift_dialog.h"
#include "dialogs/scales/scale_detection_dialog.h"
#include "dialogs/scales/scales_dialog.h"
#include "editing/edit_host.h"
#include "editing/measure_commit.h"
#include "editing/range_selection.h"
#include "model/score.h"
#include "view/score_page.h"

#include <QListWidget>
#include <QRadioButton>

namespace tesk::scaleTools {

void modalShift(const rangeTools::Context& context, const std::vector<int>& transpositions, int root, int scaleIndex)
{
    const std::shared_ptr<Score> score = context.host.liveScore();
    if (score == nullptr || context.host.loadingOrSaving())
        return;
    const ScorePage& page = context.host.page();
    const editing::Selection cursor = editing::pageCursor(page);
    // A scale is a set of sounding pitches: the dialog reads every part at its sound, so that parts shown in
    // other frames (a guitar tuned down, written as in standard tuning) shift in one key with the rest. The
    // panels' scale is shown in the cursor's track's frame, and is handed in at its sound.
    dialogs::ModalShift dialog(score->document.at("song"), cursor.track, cursor.bar, context.parent,
                               context.settingsPath, {});
    dialog.runner = &context.runner;
    const int shown = cursor.track >= 0 && std::size_t(cursor.track) < transpositions.size()
                          ? transpositions[std::size_t(cursor.track)]
                          : 0;
    // A root out of range stays out of range, and the dialog keeps its own.
    dialog.setCurrentScale(root >= 0 && root < 12 ? ((root - shown) % 12 + 12) % 12 : root, scaleIndex);
    if (const auto selection = rangeTools::pageSelection(context))
        dialog.setSelection(selection->firstBar, selection->lastBar, selection->firstTick, selection->lastTick,
                            selection->voice, selection->wholeBars);
    if (context.runner.run(dialog) != QDialog::Accepted)
        return;
    rangeTools::commitToolSong(context, score->document, std::move(dialog.result), QStringLiteral("Modal Shift"));
}

void detectScale(const rangeTools::Context& context, const std::vector<int>& transpositions, const ScaleChoice& chosen)
{
    // The dialog reads the song in place: the score is held for as long as it runs.
    const std::shared_ptr<Score> score = context.host.liveScore();
    if (score == nullptr || context.host.loadingOrSaving())
        return;
    const ScorePage& page = context.host.page();
    const editing::Selection cursor = editing::pageCursor(page);
    dialogs::IntelligentScaleDetection dialog(score->document.at("song"), cursor.track, cursor.bar, context.parent);
    dialog.transpositions = transpositions;
    dialog.detectScales();
    dialog.scaleChosen = chosen;
    if (const auto selection = rangeTools::pageSelection(context))
        dialog.handSelection(*selection);
    context.runner.run(dialog);
}

void showScales(const rangeTools::Context& context, const ScalesHooks& hooks)
{
    if (context.host.liveScore() == nullptr || context.host.loadingOrSaving())
        return;
    dialogs::Scales dialog(context.parent);
    dialog.setScale(hooks.root, hooks.scaleIndex);
    dialog.scaleChanged = [&dialog, &hooks] {
        if (hooks.apply)
            hooks.apply(dialog.rootList->currentRow() < 0 ? 0 : dialog.rootList->currentRow(), dialog.scaleIndex);
    };
    dialog.detectRequested = [&dialog, &hooks] {
        if (hooks.detect)
            hooks.detect([&dialog](int root, int scaleIndex) { dialog.setScale(root, scaleIndex); });
    };
    dialog.listen = hooks.listen;
    dialog.stopListening = hooks.stopListening;
    // Stop playback also when the runner throws a kept failure.
    struct StopAtEnd {
        const ScalesHooks& hooks;
        ~StopAtEnd()
        {
            if (hooks.stopListening)
                hooks.stopListening();
        }
    } stopAtEnd{hooks};
    context.runner.run(dialog);
}

}
