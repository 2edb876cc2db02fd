// The rhythm commands on the current duration, the cursor beat or the selected beats of a range: each change of
// the score is one undo step, made on copies and committed only when it compiles.
#include "editing/rhythm_commands.h"

#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "editing/range_edits.h"
#include "editing/tab_entry.h"
#include "editing/ties.h"
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace tesk::editing {

namespace {

struct NoteValueName {
    const char* id;
    int value;
};

constexpr std::array<NoteValueName, 7> noteValueIds{{
    {"Rhythm_Whole", 1},
    {"Rhythm_Half", 2},
    {"Rhythm_Quarter", 4},
    {"Rhythm_Eighth", 8},
    {"Rhythm_Sixteenth", 16},
    {"Rhythm_ThirtySecond", 32},
    {"Rhythm_SixtyFourth", 64},
}};

// Only the numbers the interface offers: the score model refuses tuplets beyond them, and a number below 1
// would write a zero "enters".
constexpr std::array<int, 9> offeredTuplets{3, 5, 6, 7, 9, 10, 11, 12, 13};

struct RhythmId {
    QString id;
    int noteValue = 0;
    bool dotted = false;
    bool tuplet = false;
    bool rest = false;
    bool insert = false;
    bool remove = false;

    // Note values, the dot and the tuplets change a duration; a rest and a beat inserted or deleted do more.
    bool changesDuration() const { return noteValue != 0 || dotted || tuplet; }
};

// Turns an action id into the one thing it asks for, or into nothing when the id is unknown or
// names a tuplet that is not offered, so the code behind it can rely on some command being set.
std::optional<RhythmId> readRhythmId(const QString& id)
{
    RhythmId command;
    command.id = id;
    command.noteValue = noteValueOf(id);
    command.dotted = id == QLatin1String("Rhythm_Dotted");
    command.tuplet = id.startsWith(QLatin1String("Rhythm_Tuplet_"));
    command.rest = id == QLatin1String("Rhythm_Rest");
    command.insert = id == QLatin1String("Beat_Insert");
    command.remove = id == QLatin1String("Beat_Delete");
    if (command.tuplet && tupletNumberOf(id) == 0)
        return std::nullopt;
    if (!command.changesDuration() && !command.rest && !command.insert && !command.remove)
        return std::nullopt;
    return command;
}

void setBeatStatus(Json& beat, int status)
{
    beat["status"] = makeEnum("BeatStatus", status);
}

bool holdsNotes(const Json& beat)
{
    const Json* notes = memberOf(beat, "notes");
    return notes != nullptr && notes->is_array() && !notes->empty();
}

QString commandLabel(const EditHost& host, const QString& id)
{
    const QString text = host.actionText(id);
    return text.isEmpty() ? id : text;
}

// Every selected beat of the cursor track changed as one whole-track step, "Change selected rhythm".
void rangeRhythm(EditHost& host, const Score& score, const RhythmId& command, const Selection& cursor)
{
    ScorePage& page = host.page();
    Json copy = trackWorkingCopy(score, page);
    Json& measures = workingMeasures(copy, cursor.track);
    std::vector<Json*> selected;
    // The pointers lead into the working copy. The steps below replace members of the beats, and
    // what is needed from the pointers is read before the measures are moved away.
    forEachSelectedBeat(page, measures, [&](int, int, Json& beat) { selected.push_back(&beat); });
    if (selected.empty())
        return;

    // Zero for commands that are not tuplets; the comparison with it below is then worked out but
    // not used.
    const int n = tupletNumberOf(command.id);
    // Taken before any change: the dot and the tuplet act on the selection as a whole.
    const bool allDotted = std::all_of(selected.begin(), selected.end(), [](const Json* beat) {
        const Json* duration = memberOf(*beat, "duration");
        return duration != nullptr && flagOr(*duration, "isDotted", false);
    });
    const bool allN = std::all_of(selected.begin(), selected.end(), [n](const Json* beat) {
        const Json* duration = memberOf(*beat, "duration");
        const Json* tuplet = duration != nullptr ? memberOf(*duration, "tuplet") : nullptr;
        return tuplet != nullptr && integerOr(*tuplet, "enters", 1) == n;
    });
    // A mixed selection is made uniform: with two of three beats dotted, all three become dotted,
    // and the next press clears all three dots. Tuplets work alike, with 1 in the time of 1
    // standing for a plain value.
    for (Json* beat : selected) {
        Json& duration = (*beat)["duration"];
        if (command.noteValue != 0)
            duration["value"] = command.noteValue;
        if (command.dotted)
            duration["isDotted"] = !allDotted;
        if (command.tuplet) {
            duration["tuplet"]["enters"] = allN ? 1 : n;
            duration["tuplet"]["times"] = allN ? 1 : tupletTimes(n);
        }
        if (command.rest) {
            (*beat)["notes"] = Json::array();
            setBeatStatus(*beat, 2);
        }
    }

    // Only the beat starts inside the selected bars move: bar starts follow the headers, which stay.
    const RangeBars bars = rangeBars(page);
    const Json& headers = headersOf(score.document);
    for (int bar = bars.first; bar <= bars.last; ++bar) {
        Json& measure = measures.at(static_cast<std::size_t>(bar));
        if (!measure.is_null())
            stampBeatStarts(measure, integerOr(headers.at(static_cast<std::size_t>(bar)), "start", 0));
    }
    // Read after the stamping, so these are the new starts. The smallest and largest are searched
    // for because a whole-bar selection lists voice 0 before voice 1 in each bar, not in order of
    // time.
    std::int64_t firstStart = integerOr(*selected.front(), "start", 0);
    std::int64_t lastStart = firstStart;
    for (const Json* beat : selected) {
        firstStart = std::min(firstStart, integerOr(*beat, "start", 0));
        lastStart = std::max(lastStart, integerOr(*beat, "start", 0));
    }
    // Copied now, since the measures that hold the beats are moved out next.
    Json duration = selected.front()->at("duration");

    std::map<int, Json> edited;
    for (int bar = bars.first; bar <= bars.last; ++bar)
        edited.emplace(bar, std::move(measures.at(static_cast<std::size_t>(bar))));
    // Of the range commands a rest alone takes notes away, and with them possibly one end of a
    // tie.
    if (command.rest)
        repairTies(tracksOf(score.document).at(static_cast<std::size_t>(cursor.track)), edited);
    commitDocument(host, QStringLiteral("Change selected rhythm"), localMeasuresPatch(cursor.track, std::move(edited)),
                   cursor);

    // The range follows its beats to where they start now.
    page.selectionAnchor = SelectionPoint{bars.first, firstStart};
    page.selectionEnd = SelectionPoint{bars.last, lastStart};
    host.entry().entryDuration = std::move(duration);
    host.syncRhythm(true);
}

// The checks run from the widest case to the narrowest: the piano roll, where a duration choice
// only sets the entry duration, then a selection, then an empty place, and last a real change to
// the cursor's bar. Inserting a beat ignores the selection and works at the cursor.
void runRhythmCommand(EditHost& host, const RhythmId& command)
{
    const std::shared_ptr<Score> score = host.liveScore();
    EntryState& entry = host.entry();
    ScorePage& page = host.page();
    if (host.pianoRollEditing() && command.changesDuration()) {
        applyRhythmChoice(command.noteValue, command.id, entry.entryDuration);
        host.syncRhythm(true);
        return;
    }
    if (command.remove && page.selectionActive) {
        editSelection(host, Qt::Key_Delete, Qt::NoModifier);
        return;
    }

    Selection cursor = pageCursor(page);
    const Json& live = measureAt(score->document, cursor.track, cursor.bar);
    Json after = live;
    Json* beats = voiceBeats(after, cursor.voice);
    if (beats == nullptr)
        return;
    const int count = static_cast<int>(beats->size());
    // The count itself is a valid place: it means one past the last beat, where a rest or an
    // insertion appends.
    const int i = std::clamp(cursor.beat, 0, count);
    cursor.beat = i;
    const bool empty = i >= count || beatStatus((*beats)[static_cast<std::size_t>(i)]) == 0;

    if (page.selectionActive && (command.changesDuration() || command.rest)) {
        rangeRhythm(host, *score, command, cursor);
        return;
    }
    // With no beat here to change, the choice is kept as the duration for the next entry and the
    // score stays as it is.
    if (empty && command.changesDuration()) {
        applyRhythmChoice(command.noteValue, command.id, entry.entryDuration);
        host.syncRhythm(true);
        return;
    }

    Json duration;
    if (command.remove) {
        if (i >= count)
            return;
        beats->erase(beats->begin() + i);
    } else {
        // The new rest takes index i and pushes the old beat to i + 1, so the steps below act on
        // the new one. It copies the duration of the beat it displaces, or the entry duration at
        // an empty beat.
        if (i < count && command.insert) {
            const Json& model = empty ? entry.entryDuration : (*beats)[static_cast<std::size_t>(i)].at("duration");
            beats->insert(beats->begin() + i, restBeat(model));
        }
        if (i >= count)
            beats->push_back(restBeat(entry.entryDuration));
        Json& beat = (*beats)[static_cast<std::size_t>(i)];
        if (empty)
            beat["duration"] = entry.entryDuration;
        // Does nothing for a rest or an insertion, whose ids set no note value, dot or tuplet.
        applyRhythmChoice(command.noteValue, command.id, beat["duration"]);
        duration = beat["duration"];
        if (command.rest)
            beat["notes"] = Json::array();
        // The status follows the notes: 1 for a beat that holds some, 2 for a rest. A fresh
        // insertion or a cleared beat thus becomes a rest, and an empty beat filled in here stops
        // being empty.
        setBeatStatus(beat, holdsNotes(beat) ? 1 : 2);
    }
    stampBeatStarts(after, recordAt(*score, cursor.track, cursor.bar).start);

    // Choosing a quarter on a beat that already is one changes nothing in the bar, so no undo step
    // is made, but the entry duration still takes over the beat's duration.
    if (after == live) {
        if (!command.remove)
            entry.entryDuration = std::move(duration);
        host.focusEditingView();
        return;
    }
    const QString label = commandLabel(host, command.id);
    // Losing notes can break ties that reach into other bars, so these two commands go through the
    // tie repair and a patch of the track. The others keep their notes and are pushed as an edit
    // of this one bar, with the cursor on the same beat before and after.
    if (command.remove || command.rest) {
        std::map<int, Json> edited;
        edited.emplace(cursor.bar, std::move(after));
        repairTies(tracksOf(score->document).at(static_cast<std::size_t>(cursor.track)), edited);
        commitDocument(host, label, localMeasuresPatch(cursor.track, std::move(edited)), cursor);
    } else {
        MeasureCursor fields;
        fields.voice = cursor.voice;
        fields.beatBefore = fields.beatAfter = i;
        fields.stringBefore = fields.stringAfter = cursor.string;
        host.undoStack().push(measureEditCommand(host, label, cursor.track, cursor.bar, live, std::move(after), fields,
                                                 true, true));
    }
    // Set after the commit or push, so a change that throws does not alter the entry duration.
    if (!command.remove)
        entry.entryDuration = std::move(duration);
    host.focusEditingView();
}

}

int noteValueOf(const QString& id)
{
    for (const NoteValueName& entry : noteValueIds)
        if (id == QLatin1String(entry.id))
            return entry.value;
    return 0;
}

// Returns 0 for another kind of id, for a tail that is not a number and for a number not offered,
// so Rhythm_Tuplet_8 counts as no tuplet.
int tupletNumberOf(const QString& id)
{
    static const QLatin1String prefix("Rhythm_Tuplet_");
    if (!id.startsWith(prefix))
        return 0;
    bool ok = false;
    const int n = id.mid(prefix.size()).toInt(&ok, 10);
    if (!ok || std::find(offeredTuplets.begin(), offeredTuplets.end(), n) == offeredTuplets.end())
        return 0;
    return n;
}

// Gives 3 in the time of 2, then 5, 6 and 7 in the time of 4, and 9 to 13 in the time of 8.
int tupletTimes(int n)
{
    if (n == 3)
        return 2;
    return n < 8 ? 4 : 8;
}

// Changes one duration in place. The dot and the tuplet are switches: choosing 3 on a duration
// that has 3 in the time of 2 returns it to 1 in the time of 1, while choosing 5 on it replaces
// the 3.
void applyRhythmChoice(int noteValue, const QString& id, Json& duration)
{
    if (noteValue != 0)
        duration["value"] = noteValue;
    if (id == QLatin1String("Rhythm_Dotted"))
        duration["isDotted"] = !flagOr(duration, "isDotted", false);
    const int n = tupletNumberOf(id);
    if (n < 1)
        return;
    const Json* tuplet = memberOf(duration, "tuplet");
    const bool already = tuplet != nullptr && integerOr(*tuplet, "enters", 1) == n;
    duration["tuplet"]["enters"] = already ? 1 : n;
    duration["tuplet"]["times"] = already ? 1 : tupletTimes(n);
}

void rhythmCommand(EditHost& host, const QString& id)
{
    if (host.liveScore() == nullptr || host.loadingOrSaving())
        return;
    const std::optional<RhythmId> command = readRhythmId(id);
    if (!command)
        return;
    // Edits are prepared on copies, so a failure is shown as a message after the rhythm display
    // has been synchronised again.
    try {
        runRhythmCommand(host, *command);
    } catch (const std::exception& error) {
        host.syncRhythm(true);
        host.showInformation(QStringLiteral("Rhythm"), QString::fromUtf8(error.what()));
    }
}

}
