/*
 * Switches looped playback off, or asks for a range and trainer settings and stores them, and
 * reports the range to show. Ranges run from the first tick to the tick after the end. Bars are
 * measured on the first track, while a partial selection takes its end from the cursor track.
 * run() fills a copy and assigns it last, so cancelling leaves the settings as they were.
 */
#include "dialogs/bar/loop_command.h"

#include "dialogs/bar/loop_options.h"
#include "dialogs/modal_runner.h"
#include "model/score.h"
#include "view/score_page.h"

#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace tesk::loopCommand {

namespace {

// Start and end of a bar in the first track's compiled measures.
std::pair<std::int64_t, std::int64_t> firstTrackBar(const Score& score, int bar)
{
    // The clamp below needs at least one measure; without one the range is empty.
    if (score.tracks.empty() || score.tracks.front().measures.empty())
        return {0, 0};
    const auto& measures = score.tracks.front().measures;
    const Measure& measure = measures[static_cast<std::size_t>(std::clamp(bar, 0, static_cast<int>(measures.size()) - 1))];
    return {measure.start, std::int64_t(measure.start) + measure.length};
}

void takeSelection(LoopOptions& settings, const Score& score, const ScorePage& page)
{
    const SelectionPoint& a = page.selectionAnchor;
    const SelectionPoint& b = page.selectionEnd;
    const int lowBar = std::min(a.bar, b.bar);
    const int highBar = std::max(a.bar, b.bar);
    settings.wholeBars = page.wholeBarSelection;
    settings.startTick = std::min(a.tick, b.tick);
    // The extra tick makes the end exclusive: a selection on tick 960 alone covers 960 to 961
    // until the beat loop widens it.
    settings.endTick = std::max(a.tick, b.tick) + 1;
    if (settings.wholeBars) {
        settings.startTick = firstTrackBar(score, lowBar).first;
        settings.endTick = firstTrackBar(score, highBar).second;
        return;
    }
    // A partial selection ends where its last selected beat of the cursor track ends.
    const int track = page.currentTrack;
    if (track < 0 || static_cast<std::size_t>(track) >= score.tracks.size())
        return;
    const auto& measures = score.tracks[static_cast<std::size_t>(track)].measures;
    // Only moves the end later: a selected beat at 960 lasting 480 takes it from 961 to 1440.
    for (int bar = std::max(lowBar, 0); bar <= highBar && static_cast<std::size_t>(bar) < measures.size(); ++bar)
        for (const Beat& beat : measures[static_cast<std::size_t>(bar)].beats)
            if (page.selectionContains(bar, beat.start))
                settings.endTick = std::max(settings.endTick, std::int64_t(beat.start) + beat.ticks);
}

}

void run(LoopOptions& settings, const Score& score, const ScorePage& page, QWidget* parent,
         const dialogs::ModalRunner& runner)
{
    // Clears just the flag, so the next dialog opens with the last percentages.
    if (settings.enabled) {
        settings.enabled = false;
        return;
    }
    const bool selectionActive = page.selectionActive;
    const int firstBar = selectionActive ? std::min(page.selectionAnchor.bar, page.selectionEnd.bar) : page.cursorBar;
    const int lastBar = selectionActive ? std::max(page.selectionAnchor.bar, page.selectionEnd.bar) : page.cursorBar;
    dialogs::LoopOptions dialog(score.document.at("song"), page.cursorBar, parent, settings.speedTrainer,
                                settings.startPercent, settings.targetPercent, settings.stepPercent,
                                selectionActive ? 2 : settings.rangeMode, firstBar, lastBar, selectionActive);
    if (runner.run(dialog) != QDialog::Accepted)
        return;
    LoopOptions next = settings;
    next.enabled = true;
    next.speedTrainer = dialog.speedTrainer->isChecked();
    next.startPercent = dialog.startPercent->value();
    next.targetPercent = dialog.endPercent->value();
    next.stepPercent = dialog.stepPercent->value();
    next.rangeMode = dialog.rangeMode();
    // Has to agree with rangeMode, because display() goes by this flag. For the whole song the
    // tick fields keep their earlier values, which display() then does not read.
    next.wholeSong = next.rangeMode == 0;
    next.wholeBars = true;
    if (next.rangeMode == 2) {
        takeSelection(next, score, page);
    } else if (next.rangeMode == 1) {
        // The spin boxes count from 1 and firstTrackBar from 0: bars 3 to 5 run from the start of
        // index 2 to the end of index 4.
        next.startTick = firstTrackBar(score, dialog.firstBar->value() - 1).first;
        next.endTick = firstTrackBar(score, dialog.lastBar->value() - 1).second;
    }
    settings = next;
}

Display display(const LoopOptions& settings, const Score& score)
{
    Display shown;
    shown.wholeBars = settings.wholeBars;
    if (!settings.enabled)
        return shown;
    if (settings.wholeSong) {
        shown.start = 0;
        shown.end = score.tracks.empty() || score.tracks.front().measures.empty()
                        ? 0
                        : firstTrackBar(score, static_cast<int>(score.tracks.front().measures.size()) - 1).second;
    } else {
        shown.start = settings.startTick;
        shown.end = settings.endTick;
    }
    // The last tick inside the range: an end of 3840 gives 3839.
    shown.last = shown.end - 1;
    return shown;
}

}
