// The keyboard's range selection and the range edits of keyboard entry, made on working copies of the cursor
// track's selected bars and committed as one undo step each.
#include "editing/range_edits.h"

#include "editing/bar_structure.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/note_entry.h"
#include "editing/ties.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <algorithm>
#include <map>
#include <optional>

namespace tesk::editing {

namespace {

// The index of the first beat of a voice after (Right) or the last before (Left) `beat` that is not empty, or
// of the first or last such beat of the voice when `beat` is outside it.
std::optional<int> soundingBeatFrom(const Measure& record, int voice, int beat, bool right)
{
    // The index counts the beats of this voice alone, since both voices share the record's one
    // list; it is the numbering the cursor's beat uses.
    std::optional<int> found;
    int index = 0;
    for (const Beat& candidate : record.beats) {
        if (candidate.voice != voice)
            continue;
        if (candidate.status != 0) {
            // Going right stops at the first match, while going left has to run on and let each
            // later match replace the one before. A beat of -1 therefore finds the voice's first
            // sounding beat going right, and the beat count finds its last going left.
            if (right && index > beat)
                return index;
            if (!right && index < beat)
                found = index;
        }
        ++index;
    }
    return found;
}

int voiceBeatCount(const Measure& record, int voice)
{
    return static_cast<int>(std::count_if(record.beats.begin(), record.beats.end(),
                                          [voice](const Beat& beat) { return beat.voice == voice; }));
}

}

RangeBars rangeBars(const ScorePage& page)
{
    return RangeBars{std::min(page.selectionAnchor.bar, page.selectionEnd.bar),
                     std::max(page.selectionAnchor.bar, page.selectionEnd.bar)};
}

void forEachSelectedBeat(const ScorePage& page, Json& measures,
                         const std::function<void(int bar, int voice, Json& beat)>& visit)
{
    const RangeBars bars = rangeBars(page);
    for (int bar = std::max(bars.first, 0); bar <= bars.last && static_cast<std::size_t>(bar) < measures.size();
         ++bar) {
        Json& measure = measures[static_cast<std::size_t>(bar)];
        if (measure.is_null())
            continue;
        for (int voice = 0; voice < 2; ++voice) {
            if (!page.wholeBarSelection && voice != page.cursorVoice)
                continue;
            Json* beats = voiceBeats(measure, voice);
            if (beats == nullptr)
                continue;
            // The visitor gets the beat itself, not a copy, so callers may change it or keep its
            // address; it must not add or remove beats of this array while the loop runs over it.
            for (Json& beat : *beats)
                if (page.selectionContains(bar, integerOr(beat, "start", 0)))
                    visit(bar, voice, beat);
        }
    }
}

Json& workingMeasures(Json& partial, int track)
{
    return partial.at("song").at("tracks").at(static_cast<std::size_t>(track)).at("measures");
}

void clearRange(ScorePage& page)
{
    page.clearSelection();
}

bool allDeadOrGhost(const std::vector<Json*>& notes, bool ghost)
{
    return std::all_of(notes.begin(), notes.end(), [ghost](const Json* note) {
        if (ghost) {
            const Json* effect = memberOf(*note, "effect");
            return effect != nullptr && flagOr(*effect, "ghostNote", false);
        }
        return enumOr(*note, "type", 0) == 3;
    });
}

// A beat is judged by its start alone: one that begins before the range and lasts into it stays. A
// beat without a start is tested as tick 0.
Json::iterator removeSelectedBeats(const ScorePage& page, Json& beats, int bar)
{
    return std::remove_if(beats.begin(), beats.end(), [&](const Json& beat) {
        return page.selectionContains(bar, integerOr(beat, "start", 0));
    });
}

void extendSelection(EditHost& host, int key, bool bars)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (editingBlocked(host) || score->tracks.empty() || score->barCount < 1)
        return;
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    const Track& track = score->tracks.at(static_cast<std::size_t>(cursor.track));
    const auto barStart = [&](int bar) -> std::int64_t { return track.measures.at(static_cast<std::size_t>(bar)).start; };
    const auto barLength = [&](int bar) -> std::int64_t {
        return track.measures.at(static_cast<std::size_t>(bar)).length;
    };

    // The first press, or a switch between beat steps and bar steps, marks the beat or bar under
    // the cursor; the cursor itself moves from the next press on.
    if (!page.keyboardSelection || page.wholeBarSelection != bars) {
        const std::int64_t tick = page.cursorTick();
        // The origin stays fixed while later presses move the cursor, and each later range is
        // rebuilt from it.
        page.selectionOrigin = SelectionPoint{cursor.bar, tick};
        page.keyboardSelection = true;
        page.selectionAnchor = SelectionPoint{cursor.bar, bars ? barStart(cursor.bar) : tick};
        // End ticks are inclusive: a bar that starts at 960 with a length of 3840 ends at 4799.
        // The lower limit of 1 keeps a bar of length 0 from ending before it starts.
        page.selectionEnd =
            SelectionPoint{cursor.bar, bars ? barStart(cursor.bar) + std::max<std::int64_t>(barLength(cursor.bar), 1) - 1 : tick};
        page.selectionActive = true;
        page.wholeBarSelection = bars;
        page.cursorHasStep = false;
        page.update();
        host.syncViewsToCursor(true);
        return;
    }

    const bool right = key == Qt::Key_Right;
    int target = cursor.bar;
    int beat = 0;
    if (bars) {
        target = std::clamp(cursor.bar + (right ? 1 : -1), 0, score->barCount - 1);
        if (target == cursor.bar)
            return;
    } else {
        std::optional<int> found = soundingBeatFrom(track.measures.at(static_cast<std::size_t>(cursor.bar)),
                                                    cursor.voice, cursor.beat, right);
        // Beyond the cursor bar the walk takes the nearest bar's first (right) or last (left) sounding beat.
        for (int bar = cursor.bar + (right ? 1 : -1); !found && bar >= 0 && bar < score->barCount;
             bar += right ? 1 : -1) {
            const Measure& record = track.measures.at(static_cast<std::size_t>(bar));
            found = soundingBeatFrom(record, cursor.voice, right ? -1 : voiceBeatCount(record, cursor.voice), right);
            if (found)
                target = bar;
        }
        if (!found)
            return;
        beat = *found;
    }

    // The cursor moves first because the new end of a beat range is read from cursorTick further
    // down.
    page.cursorBar = target;
    page.cursorBeat = beat;
    page.rememberedTick = -1;
    page.cursorHasStep = false;
    page.wholeBarSelection = bars;
    page.selectionActive = true;
    if (bars) {
        const int origin = page.selectionOrigin.bar;
        // Going left of the origin turns the range round: with the origin in bar 3 and the target
        // in bar 2, the anchor is the last tick of bar 3 and the end is the first tick of bar 2,
        // so the origin bar stays wholly covered.
        if (target < origin) {
            page.selectionAnchor = SelectionPoint{origin, barStart(origin) + barLength(origin) - 1};
            page.selectionEnd = SelectionPoint{target, barStart(target)};
        } else {
            page.selectionAnchor = SelectionPoint{origin, barStart(origin)};
            page.selectionEnd = SelectionPoint{target, barStart(target) + barLength(target) - 1};
        }
    } else {
        // Starting from the origin each time lets a step back towards it shrink the range.
        page.selectionAnchor = page.selectionOrigin;
        page.selectionEnd = SelectionPoint{target, page.cursorTick()};
    }
    page.update();
    host.syncViewsToCursor(true);
}

void toggleRangeNotes(EditHost& host, bool ghost)
{
    const std::shared_ptr<Score> score = host.liveScore();
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    Json copy = trackWorkingCopy(*score, page);
    // These pointers reach into the working copy, so they are used up before it is moved into the
    // commit; the loop below changes members of the notes but not the arrays that hold them.
    std::vector<Json*> notes;
    forEachSelectedBeat(page, workingMeasures(copy, cursor.track), [&notes](int, int, Json& beat) {
        if (Json* list = memberOf(beat, "notes"); list != nullptr && list->is_array())
            for (Json& note : *list)
                notes.push_back(&note);
    });
    // Decided once, before the first change, so that a mixed range becomes uniform: with two of
    // three notes dead, all three turn dead, and the next press makes them normal again.
    const bool all = allDeadOrGhost(notes, ghost);
    for (Json* note : notes) {
        if (ghost) {
            if (!all)
                lowerGhostVelocity(*note);
            (*note)["effect"]["ghostNote"] = !all;
        } else {
            (*note)["type"] = makeEnum("NoteType", all ? 1 : 3);
        }
    }
    commitDocument(host, ghost ? QStringLiteral("Ghost notes") : QStringLiteral("Dead notes"), std::move(copy), cursor);
    host.updateStatusBar();
}

void deleteSelectedBeats(EditHost& host)
{
    const std::shared_ptr<Score> score = host.liveScore();
    ScorePage& page = host.page();
    const Selection cursor = pageCursor(page);
    const RangeBars bars = rangeBars(page);
    const Json& liveTrack = tracksOf(score->document).at(static_cast<std::size_t>(cursor.track));
    const Json& headers = headersOf(score->document);

    std::map<int, Json> edited;
    int firstBeat = 0;
    for (int bar = bars.first; bar <= bars.last; ++bar) {
        Json measure = measureAt(score->document, cursor.track, bar);
        if (bar == bars.first) {
            const Json* beats = voiceBeats(measure, cursor.voice);
            const auto count = beats != nullptr ? static_cast<int>(beats->size()) : 0;
            // The cursor will stand at the index of the first selected beat, which after the
            // removal belongs to the beat that followed the selection. With beats 1 and 2 of five
            // selected that is index 1, now holding the old beat 3. When the cursor voice has no
            // selected beat in this bar, the index is one past its last beat.
            firstBeat = count;
            for (int i = 0; i < count; ++i) {
                if (page.selectionContains(bar, integerOr((*beats)[static_cast<std::size_t>(i)], "start", 0))) {
                    firstBeat = i;
                    break;
                }
            }
        }
        for (int voice = 0; voice < 2; ++voice) {
            if (!page.wholeBarSelection && voice != cursor.voice)
                continue;
            if (Json* beats = voiceBeats(measure, voice))
                beats->erase(removeSelectedBeats(page, *beats, bar), beats->end());
        }
        // Starts are stamped after the removal, because the selection test above reads the old
        // ones.
        stampBeatStarts(measure, integerOr(headers.at(static_cast<std::size_t>(bar)), "start", 0));
        edited.emplace(bar, std::move(measure));
    }
    // Removing beats can take away one end of a tie, so the edited bars go through the repair
    // together before they are committed.
    repairTies(liveTrack, edited);
    commitDocument(host, QStringLiteral("Delete selected beats"), localMeasuresPatch(cursor.track, std::move(edited)),
                   Selection{cursor.track, bars.first, cursor.voice, firstBeat, cursor.string});
    // Reached once the commit has returned, so an exception from it leaves the range in place.
    clearRange(page);
    page.update();
    host.updateStatusBar();
    host.syncRhythm(true);
}

}
