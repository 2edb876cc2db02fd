// Bar headers and the starting tempo as undo steps: checked when committed, so that an apply never meets a
// value the compiled score cannot take, and then written into the document and the compiled bars directly.
#include "editing/header_commit.h"

#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_footprint.h"
#include "editing/measure_commit.h"
#include "editing/memory_undo_stack.h"
#include "model/header_fields.h"
#include "model/score.h"
#include "model/ticks.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <stdexcept>
#include <utility>

namespace tesk::editing {

namespace {

[[noreturn]] void throwHeader()
{
    throw std::runtime_error("Invalid bar header.");
}

// A number stored as a float, such as 120.0, is refused even when its value is whole.
bool integerIn(const Json& value, std::int64_t low, std::int64_t high)
{
    if (!value.is_number_integer())
        return false;
    // An unsigned value above the limit is replaced by high + 1 so that the range test fails.
    // Converted directly, 18446744073709551615 would turn into -1, which the repeat close range of
    // -1 to 255 accepts.
    const std::int64_t number = value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(high)
                                    ? high + 1
                                    : value.get<std::int64_t>();
    return number >= low && number <= high;
}

bool memberIs(const Json& object, const char* key, bool (Json::*kind)() const noexcept)
{
    // On a value that is not an object, find gives end, so a marker that is a plain number fails
    // here without an exception.
    const auto found = object.find(key);
    return found != object.end() && ((*found).*kind)();
}

// The ticks a bar of this header lasts; the header has been checked.
std::int64_t headerBarLength(const Json& header)
{
    // The length comes from the same field refresh that fills the compiled bars, so the lengths
    // compared and summed here agree with what an apply later stores.
    Measure scratch;
    refreshHeaderFields(header, scratch);
    return scratch.length;
}

// Refuses, before anything is written, a restamp from bar `first` that would move a bar or a beat past the tick
// limit: the beats keep their places inside their bars (the document is stamped consistently from there).
void checkRestampFits(const Score& score, const std::map<int, Json>& edited, int first)
{
    const Json& live = headersOf(score.document);
    // The bars before the first changed length stay where they are, so its stored start is the
    // base for all the new starts.
    std::int64_t start = live.at(static_cast<std::size_t>(first)).at("start").get<std::int64_t>();
    for (int bar = first; bar < score.barCount; ++bar) {
        const auto found = edited.find(bar);
        const Json& header = found != edited.end() ? found->second : live.at(static_cast<std::size_t>(bar));
        for (const Track& track : score.tracks) {
            const Measure& record = track.measures.at(static_cast<std::size_t>(bar));
            // A beat moves with its bar: with a record start of 3840 and a beat at 4800 the offset
            // is 960, so a new bar start of 2880 puts the beat at 3840.
            for (const Beat& beat : record.beats)
                if (start + (std::int64_t(beat.start) - record.start) > maxTick)
                    throw std::runtime_error("Score timeline exceeds its supported length.");
        }
        // The running start becomes the end of this bar, so the end of the last bar is held to the
        // limit too. Exactly maxTick still passes.
        start += headerBarLength(header);
        if (start > maxTick)
            throw std::runtime_error("Score timeline exceeds its supported length.");
    }
}

// The beat starts a restamped measure object holds, into its compiled beats (stored in the same order).
void takeBeatStarts(const Json& measure, Measure& record)
{
    // The index runs on across the voices: with four beats in the first voice, the second voice's
    // first beat is record beat 4. Document beats beyond the compiled ones are counted but not
    // written.
    std::size_t index = 0;
    for (const Json& voice : measure.at("voices"))
        for (const Json& beat : voice.at("beats")) {
            if (index < record.beats.size())
                record.beats[index].start = static_cast<int>(beat.at("start").get<std::int64_t>());
            ++index;
        }
}

// Both sides of a header edit, run with true to write the edited values and false to write the old
// ones. The two header maps hold the same bars and the two song objects the same names, so either
// run overwrites exactly what the other wrote. The host is held by plain pointer and must outlive
// the command.
struct HeaderClosure {
    EditHost* host;
    std::map<int, Json> headersBefore;
    std::map<int, Json> headersAfter;
    Json songBefore;
    Json songAfter;
    // The first bar whose length changes, from which the timeline is restamped; -1 when no length changes.
    int timingFrom = -1;

    void operator()(bool after) const
    {
        // The score is asked for on each run rather than kept, so the step works on whichever
        // score is live then.
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        // Read before the relayout and put back after it, so the view stays where it was.
        const int scroll = host->verticalScroll();
        Json& document = score->document;
        Json& headers = headersOf(document);
        const std::map<int, Json>& written = after ? headersAfter : headersBefore;
        for (const auto& [bar, header] : written)
            headers.at(static_cast<std::size_t>(bar)) = header;
        Json& song = document.at("song");
        for (const auto& [key, value] : (after ? songAfter : songBefore).items())
            song[key] = value;
        if (timingFrom >= 0) {
            // The headers of this side are already in the document, so the restamp works from
            // their lengths. The compiled bars of every track then take over the new starts,
            // including bars whose own header was not edited.
            restampFrom(document, timingFrom);
            const Json& tracks = tracksOf(document);
            for (std::size_t t = 0; t < score->tracks.size(); ++t)
                for (int bar = timingFrom; bar < score->barCount; ++bar) {
                    Measure& record = score->tracks[t].measures.at(static_cast<std::size_t>(bar));
                    refreshHeaderFields(headers.at(static_cast<std::size_t>(bar)), record);
                    takeBeatStarts(tracks[t].at("measures").at(static_cast<std::size_t>(bar)), record);
                }
        }
        for (const auto& [bar, header] : written) {
            // Edited bars from timingFrom on were refreshed in the loop above; only those before
            // it are left. With a marker set in bar 2 and a new length in bar 5, timingFrom is 5
            // and bar 2 is refreshed here.
            if (timingFrom < 0 || bar < timingFrom)
                for (Track& track : score->tracks)
                    refreshHeaderFields(header, track.measures.at(static_cast<std::size_t>(bar)));
            host->barHeaderChanged(bar);
            // A new length can make or end a bar's duration mismatch, which the overview's cells show.
            if (timingFrom >= 0)
                for (std::size_t t = 0; t < score->tracks.size(); ++t)
                    host->barCellChanged(static_cast<int>(t), bar);
        }
        host->refreshMarkerHeader();
        host->page().relayout(false);
        host->setVerticalScroll(scroll);
        host->syncRhythm(true);
        host->updateStatusBar();
        host->updateWindowTitle();
        if (host->playing())
            host->replanPlayback();
    }
};

// The starting tempo before and after an edit. Each side must hold all three members, as
// commitStartingTempo builds them, because they are read with at, which throws on a missing one.
struct TempoClosure {
    EditHost* host;
    Json before;
    Json after;

    void operator()(bool redo) const
    {
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        const Json& source = redo ? after : before;
        Json& song = score->document.at("song");
        for (const char* key : {"tempo", "tempoName", "hideTempo"})
            song[key] = source.at(key);
        // The compiled score has its own copy of the tempo, which must follow the document on undo
        // as well as on redo.
        score->tempo = source.at("tempo").get<int>();
        host->page().relayout(false);
        host->syncRhythm(true);
        host->updateStatusBar();
        host->updateWindowTitle();
    }
};

}

void checkHeader(const Json& header)
{
    // Each contains stands before its at, so a missing member ends in the header error and not in
    // the JSON library's own exception.
    if (!header.is_object() || !memberIs(header, "hasDoubleBar", &Json::is_boolean)
        || !memberIs(header, "isRepeatOpen", &Json::is_boolean) || !header.contains("repeatClose")
        || !integerIn(header.at("repeatClose"), -1, 255) || !header.contains("repeatAlternative")
        || !integerIn(header.at("repeatAlternative"), 0, 255) || !header.contains("marker"))
        throwHeader();
    const Json& marker = header.at("marker");
    if (!marker.is_null() && !memberIs(marker, "title", &Json::is_string))
        throwHeader();
    // Whatever else the header holds must be what a bar of the score can be built from.
    const Json headers = Json::array({header});
    // An empty bar is compiled against this one header and the result dropped; the call is made
    // for the exception it throws on a header it refuses.
    compileMeasure(Json{{"headerIndex", 0}, {"voices", Json::array()}}, headers, 1, 1);
}

void checkTempo(const Json& tempo)
{
    // The limits are included: 1 and 1000 pass, 0 and 1001 do not.
    if (!tempo.is_object() || !tempo.contains("tempo") || !integerIn(tempo.at("tempo"), 1, 1000)
        || !memberIs(tempo, "tempoName", &Json::is_string) || !memberIs(tempo, "hideTempo", &Json::is_boolean))
        throw std::runtime_error("Invalid tempo.");
}

// Works in three stages: reduce the input to real changes, choose between patching the live score
// and committing a changed copy of the document, then record the step. The live score is only read
// until a step is committed, so an exception from the checks leaves it as it was.
void commitHeaders(EditHost& host, const QString& label, std::map<int, Json> headers, Json songMembers)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& live = headersOf(score->document);
    std::map<int, Json> before;
    int timingFrom = -1;
    // The map runs in ascending bar order, so the first length difference found is the lowest bar
    // from which starts can move.
    for (auto entry = headers.begin(); entry != headers.end();) {
        const auto& [bar, header] = *entry;
        // Tested before the comparison, so a bar outside the score throws even if nothing else was
        // edited.
        if (bar < 0 || bar >= score->barCount || static_cast<std::size_t>(bar) >= live.size())
            throwHeader();
        const Json& current = live[static_cast<std::size_t>(bar)];
        if (current == header) {
            // Erasing destroys the entry that bar and header refer to, so neither may be used
            // after this; the loop goes on with the iterator erase returns.
            entry = headers.erase(entry);
            continue;
        }
        // Must come before headerBarLength, which expects a checked header.
        checkHeader(header);
        if (timingFrom < 0 && headerBarLength(header) != headerBarLength(current))
            timingFrom = bar;
        before.emplace(bar, current);
        ++entry;
    }
    const Json& song = score->document.at("song");
    Json songBefore = Json::object();
    // A null is refused as well; a caller with no song members passes an empty object.
    if (!songMembers.is_object())
        throwHeader();
    // A song member the song did not hold could not be taken away again by the undo step's own writing.
    bool wholeDocument = false;
    Json songAfter = Json::object();
    for (const auto& [key, value] : songMembers.items()) {
        const auto current = song.find(key);
        if (current != song.end() && *current == value)
            continue;
        if (current == song.end())
            wholeDocument = true;
        else
            songBefore[key] = *current;
        songAfter[key] = value;
    }
    songMembers = std::move(songAfter);
    if (headers.empty() && songMembers.empty())
        return;
    // Restamping from a start the document did not keep consistently could not be undone exactly either.
    if (timingFrom >= 0 && !stampedFrom(score->document, timingFrom))
        wholeDocument = true;
    if (wholeDocument) {
        // The edits go into a copy, so the live document stays untouched while the copy is changed
        // and stamped.
        Json working = score->document;
        for (const auto& [bar, header] : headers)
            headersOf(working).at(static_cast<std::size_t>(bar)) = header;
        for (const auto& [key, value] : songMembers.items())
            working.at("song")[key] = value;
        if (timingFrom >= 0)
            stampTimeline(working);
        commitDocument(host, label, std::move(working), pageCursor(host.page()));
        return;
    }
    // Has to run before the push, since the closure writes the new starts without testing them
    // against the limit.
    if (timingFrom >= 0)
        checkRestampFits(*score, headers, timingFrom);
    // An estimate of the memory the step holds: 48 bytes for the step and 48 for each stored
    // header, on top of the JSON itself. Two edited bars store four headers, giving 48 + 4 * 48 =
    // 240 plus footprints. It is summed before the maps are moved into the closure.
    std::uint64_t bytes = 48 + jsonFootprint(songBefore) + jsonFootprint(songMembers);
    for (const auto* side : {&before, &headers})
        for (const auto& [bar, header] : *side)
            bytes += jsonFootprint(header) + 48;
    host.undoStack().push(new ScoreEditCommand(label,
                                               HeaderClosure{&host, std::move(before), std::move(headers),
                                                             std::move(songBefore), std::move(songMembers), timingFrom},
                                               bytes));
    host.focusEditingView();
}

void commitStartingTempo(EditHost& host, const Json& tempo)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const Json& song = score->document.at("song");
    Json before = {{"tempo", song.at("tempo")}, {"tempoName", song.at("tempoName")}, {"hideTempo", song.at("hideTempo")}};
    // An unchanged tempo returns before the check, so only a differing one can throw.
    if (before == tempo)
        return;
    checkTempo(tempo);
    // Built anew from the three members, so anything else the caller's object holds stays out of
    // the undo step.
    Json after = {{"tempo", tempo.at("tempo")}, {"tempoName", tempo.at("tempoName")}, {"hideTempo", tempo.at("hideTempo")}};
    const std::uint64_t bytes = jsonFootprint(before) + jsonFootprint(after);
    host.undoStack().push(new ScoreEditCommand(QStringLiteral("Tempo"),
                                               TempoClosure{&host, std::move(before), std::move(after)}, bytes));
    host.focusEditingView();
}

}
