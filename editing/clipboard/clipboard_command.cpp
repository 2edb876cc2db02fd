// Copy, cut and paste at the cursor: within one bar as notes, otherwise as bars through the bar dialog.
#include "editing/clipboard/clipboard_command.h"

#include "editing/bar_run_commit.h"
#include "editing/clipboard/clipboard_payload.h"
#include "editing/clipboard/note_clipboard.h"
#include "editing/clipboard/shared_clipboard.h"
#include "editing/direction_account.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/range_selection.h"
#include "model/bar_list.h"
#include "model/score.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

namespace {

// Takes out of every voice the beats starting in [from, to], or every beat, and restamps the rest.
void removeBeats(Json& measure, std::int64_t barStart, bool every, std::int64_t from, std::int64_t to)
{
    for (Json& voice : measure.at("voices")) {
        Json kept = Json::array();
        for (Json& beat : voice.at("beats")) {
            // Only the start decides: for a range of 960 to 1920, beats starting at 960 and 1920
            // both go, while one starting at 0 stays whole even if it sounds past 960. A beat with
            // no start reads as -1, so it stays unless every beat is taken out or the range begins
            // below 0.
            const auto start = static_cast<std::int64_t>(numberOr(beat, "start", -1.0));
            if (!every && (start < from || start > to))
                kept.push_back(std::move(beat));
        }
        // A voice that loses all its beats stays in the measure with an empty array, so the voice
        // indexes used by the cursor and the paste still hold.
        voice["beats"] = std::move(kept);
    }
    stampBeatStarts(measure, barStart);
}

// Turns the page's range selection off for a commit, and back on when the commit refuses the edit.
void commitWithoutSelection(EditHost& host, const std::function<void()>& commit)
{
    ScorePage& page = host.page();
    // The old flags are held here because clearing loses them; they are the one way back if the
    // commit throws.
    const ScorePage::SelectionFlags was = page.clearSelection();
    page.update();
    try {
        commit();
    } catch (...) {
        // The exception goes on to the caller after the selection is back, so a refused edit
        // leaves the page marked as the user had it. After a commit that succeeds the selection
        // stays off.
        page.restoreSelection(was);
        page.update();
        throw;
    }
}

// Gives a copy of the shared packet's payload when it is of the asked kind, otherwise null. As one
// packet has one kind, asking for notes and then for bars yields at most one payload.
Json packetPayload(const char* kind)
{
    const sharedClipboard::Packet& packet = sharedClipboard::packet();
    return packet.kind == kind ? packet.payload : Json();
}

// Pastes into a copy of one measure, so each early return below leaves the score untouched; the
// commit near the end is the only step that changes it.
void pasteNotesAtCursor(EditHost& host, Score& score, const Json& payload, const ClipboardQuestions& ask)
{
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    const Json& destination = tracksOf(score.document).at(static_cast<std::size_t>(cursor.track));
    // Drum notes and instrument notes never mix, whatever the answer would be.
    refuseOtherTrackKind(payload.at("percussion"), destination);
    // Stays false when the tunings agree, and then nothing is asked. With differing tunings, a
    // missing callback or an empty answer cancels the paste rather than choosing for the user.
    bool keepNotes = false;
    if (tuningsDiffer(payload, destination)) {
        const std::optional<bool> answer = ask.keepNotes ? ask.keepNotes() : std::nullopt;
        if (!answer)
            return;
        keepNotes = *answer;
    }
    const bool replacing = page.selectionActive;
    const SelectedRange range = selectedRange(page);
    // With a selection the paste goes to the bar where the range begins, which need not be the bar
    // the cursor stands in.
    const int bar = replacing ? range.firstBar : cursor.bar;
    Json measure = measureAt(score.document, cursor.track, bar);
    const std::int64_t barStart = recordAt(score, cursor.track, bar).start;
    std::int64_t tick = page.cursorTick();
    // The notes land where the removed beats began: the bar's start for a whole-bar selection,
    // whose beats all go whatever their ticks, else the first selected tick. The removal comes
    // before the paste so that the new notes find the room free.
    if (replacing) {
        tick = page.wholeBarSelection ? barStart : range.firstTick;
        removeBeats(measure, barStart, page.wholeBarSelection, range.firstTick, range.lastTick);
    }
    // Only the paste by fingering counts into this; where pitches are kept it stays 0 and no
    // message follows.
    int leftOut = 0;
    const std::optional<int> pasted =
        keepNotes ? pasteNotesKeepingPitches(measure, score.document, cursor.track, bar, cursor.voice, tick, payload,
                                             ask.placePastedNotes)
                  : pasteNotes(measure, destination, barStart, cursor.voice, tick, payload, &leftOut);
    // An empty result ends the paste here, and the measure, perhaps already stripped of the
    // selected beats, is dropped uncommitted.
    if (!pasted)
        return;
    // A negative index names no beat, so the cursor goes to the first beat starting at or after
    // the tick. With starts 0, 960 and 1920, tick 960 gives 1 and tick 2880 gives 3, one past the
    // last beat.
    int index = *pasted;
    if (index < 0) {
        const Json& beats = *voiceBeats(measure, cursor.voice);
        index = 0;
        while (static_cast<std::size_t>(index) < beats.size()
               && numberOr(beats[static_cast<std::size_t>(index)], "start", 0.0) < static_cast<double>(tick))
            ++index;
    }
    // The measure is moved into the commit, so the index had to be worked out before this. A
    // commit that throws also skips the message about left-out notes.
    commitWithoutSelection(host, [&] {
        commitSingleMeasure(host, replacing ? QStringLiteral("Replace selected notes") : QStringLiteral("Paste notes"),
                            cursor.track, bar, std::move(measure),
                            Selection{cursor.track, bar, cursor.voice, index, cursor.string}, true);
    });
    // The fingerings were kept, so a note on a string this track lacks has nowhere to go: say so, as Undo and Keep
    // Notes bring it back.
    if (leftOut > 0)
        host.showStatusMessage(leftOutNotesText(leftOut));
}

void copyOrCutNotes(EditHost& host, Score& score, bool cut, Json& clipboardNotes, Json& clipboardBars)
{
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    const SelectedRange range = selectedRange(page);
    Json payload = copyNotes(score.document, cursor.track, range.firstBar, cursor.voice, range.firstTick, range.lastTick);
    // A selection without length returns before either clipboard value is touched, so what was
    // copied earlier can still be pasted.
    if (payload.at("length").get<std::int64_t>() <= 0)
        return;
    // The clipboard is filled before the cut is tried: if the commit is refused, the notes stay in
    // the score and are on the clipboard too. Setting the bars to null keeps one kind at a time.
    clipboardNotes = std::move(payload);
    clipboardBars = nullptr;
    sharedClipboard::setPacket("notes", clipboardNotes);
    if (!cut) {
        host.showStatusMessage(QStringLiteral("Selected notes copied"));
        return;
    }
    Json measure = measureAt(score.document, cursor.track, range.firstBar);
    removeBeats(measure, recordAt(score, cursor.track, range.firstBar).start, false,
                range.firstTick, range.lastTick);
    commitWithoutSelection(host, [&] {
        commitSingleMeasure(host, QStringLiteral("Cut notes"), cursor.track, range.firstBar, std::move(measure),
                            Selection{cursor.track, range.firstBar, cursor.voice, 0, cursor.string}, true);
    });
}

void barsThroughDialog(EditHost& host, const Score& score, const QString& mode, Json& clipboardNotes,
                       Json& clipboardBars, const ClipboardQuestions& ask)
{
    const ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    BarRangeRequest request;
    request.mode = mode;
    request.bar = cursor.bar;
    request.hasBars = !clipboardBars.is_null();
    if (request.hasBars) {
        request.pasteBarCount = static_cast<int>(clipboardBars.at("headers").size());
        request.pasteAllTracks = clipboardBars.at("allTracks").get<bool>();
    }
    // A paste needs a position and not a range, so a selection is offered to the dialog only for
    // copying and cutting.
    if (mode != QLatin1String("Paste") && page.selectionActive) {
        const SelectedRange range = selectedRange(page);
        request.range = std::make_pair(range.firstBar, range.lastBar);
    }
    const std::optional<BarRangeAnswer> answer = ask.barRange ? ask.barRange(request) : std::nullopt;
    if (!answer)
        return;

    if (mode != QLatin1String("Paste")) {
        // A cut takes the bars out of every track, so it copies every track.
        const bool cut = mode == QLatin1String("Cut");
        clipboardBars = copyBars(score.document, cursor.track, answer->first, answer->last, cut || answer->allTracks);
        clipboardNotes = nullptr;
        // Shared before the bars are taken out, so the copy remains on the clipboard even when the
        // cut or its commit throws.
        sharedClipboard::setPacket("bars", clipboardBars);
        if (!cut) {
            host.showStatusMessage(QStringLiteral("Bars copied"));
            return;
        }
        Json document = score.document;
        const BarRun run = cutBars(document, answer->first, answer->last);
        // Counted after the cut, to keep the cursor on a bar that exists. Cutting bars 7 to 9
        // (from 0) of ten leaves seven, so the cursor goes to bar 6; cutting bars 1 to 2 leaves it
        // at bar 1.
        const int bars = static_cast<int>(headersOf(document).size());
        // The signs the cut took with it change where the music jumps, which the page alone does not show.
        const DirectionChanges directions =
            directionsTakenOut(headersOf(score.document), headersOf(document), answer->first, answer->last);
        // The bar count and the lost signs are read from the working copy before it is moved away
        // here, and the signs are compared with the score while it still has its old headers.
        commitBarRun(host, QStringLiteral("Cut bars"), std::move(document), run,
                     Selection{cursor.track, std::min(bars - 1, answer->first), cursor.voice, 0, cursor.string});
        if (!directions.empty())
            host.showStatusAccount(directionAccount(directions, DirectionEdit::Cut));
        return;
    }
    // The dialog has been shown even with no bars to paste, with hasBars telling it so; an answer
    // then has nothing to act on.
    if (clipboardBars.is_null())
        return;
    // Bars onto another tuning ask as notes do: keep the notes' pitches, or their strings and frets.
    bool keepNotes = false;
    if (pasteChangesTuning(score.document, cursor.track, clipboardBars)) {
        const std::optional<bool> kept = ask.keepNotes ? ask.keepNotes() : std::nullopt;
        if (!kept)
            return;
        keepNotes = *kept;
    }
    Json document = score.document;
    DirectionChanges directions;
    BarRun run;
    const int start = pasteBars(document, cursor.track, answer->first, answer->pasteCount, answer->placement,
                                clipboardBars, keepNotes, ask.placeKeptNotes, &directions, &run);
    // A cancelled placement returns -1 after the bars were already laid into the working copy, so
    // the copy must be dropped here and never committed.
    if (start < 0)
        return;
    commitBarRun(host, QStringLiteral("Paste bars"), std::move(document), run,
                 Selection{cursor.track, start, cursor.voice, 0, cursor.string});
    // The signs left out or gone change where the music jumps, which the page alone does not show.
    if (!directions.empty())
        host.showStatusAccount(directionAccount(directions, DirectionEdit::Paste));
}

}

void clipboardCommand(EditHost& host, const QString& id, Json& clipboardNotes, Json& clipboardBars,
                      const ClipboardQuestions& ask)
{
    // Held for the whole command, so the score that the helpers refer to stays alive even if a
    // commit makes the host take another.
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const bool paste = id != QLatin1String("Edit_Copy") && id != QLatin1String("Edit_Cut");
    if (paste) {
        // Whatever the clipboard holds now, whichever editor wrote it; checked whole before it is used.
        clipboardNotes = nullptr;
        // Both values are emptied before the checks and filled after them, so a payload whose
        // check throws leaves nothing behind from this paste or an earlier one.
        clipboardBars = nullptr;
        Json notes = packetPayload("notes");
        Json bars = packetPayload("bars");
        if (!notes.is_null())
            checkNotesPayload(notes);
        else if (!bars.is_null())
            checkBarsPayload(bars);
        clipboardNotes = std::move(notes);
        clipboardBars = std::move(bars);
    }
    const QString mode = id == QLatin1String("Edit_Copy") ? QStringLiteral("Copy")
                       : id == QLatin1String("Edit_Cut")  ? QStringLiteral("Cut")
                                                          : QStringLiteral("Paste");
    const ScorePage& page = host.page();
    if (paste && !clipboardNotes.is_null()) {
        pasteNotesAtCursor(host, *score, clipboardNotes, ask);
        return;
    }
    // Only a part of a single bar is taken as notes. A whole-bar selection, one from bar 4 into
    // bar 5, or none at all goes on to the bar dialog.
    if (!paste && page.selectionActive && !page.wholeBarSelection
        && page.selectionAnchor.bar == page.selectionEnd.bar) {
        copyOrCutNotes(host, *score, mode == QLatin1String("Cut"), clipboardNotes, clipboardBars);
        return;
    }
    barsThroughDialog(host, *score, mode, clipboardNotes, clipboardBars, ask);
}

void clearBarsCommand(EditHost& host, const ClipboardQuestions& ask)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    BarRangeRequest request;
    request.mode = QStringLiteral("Clear Bars");
    request.bar = cursor.bar;
    if (page.selectionActive) {
        const SelectedRange range = selectedRange(page);
        request.range = std::make_pair(range.firstBar, range.lastBar);
    }
    const std::optional<BarRangeAnswer> answer = ask.barRange ? ask.barRange(request) : std::nullopt;
    if (!answer)
        return;
    Json document = score->document;
    // The clearing runs on a copy before the question is put, because only its result tells which
    // bars lose a change. Declining simply drops the copy.
    const std::set<int> lost = clearBars(document, cursor.track, answer->allTracks, answer->first, answer->last);
    if (!lost.empty()
        && !host.confirm(QStringLiteral("Clear Bars"),
                         QStringLiteral("Tempo or mixer changes for the whole song in %1 cannot be kept at their time "
                                        "once the bars are cleared. Clearing drops them. Clear the bars anyway?")
                             .arg(barList(lost)),
                         QStringLiteral("Clear Bars")))
        return;
    commitWithoutSelection(host, [&] {
        commitDocument(host, QStringLiteral("Clear bars"), std::move(document),
                       Selection{cursor.track, answer->first, cursor.voice, 0, cursor.string});
    });
}

}
