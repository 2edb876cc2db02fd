// Runs of bars taken out and put in, committed in place: the bars the two documents share are compared apart from
// where they stand, only those that differ are kept, and the runs move out of and into the live score together
// with their compiled bars.
#include "editing/bar_run_commit.h"

#include "editing/cursor_mismatch.h"
#include "editing/document_access.h"
#include "editing/document_commit.h"
#include "editing/json_footprint.h"
#include "editing/json_read.h"
#include "editing/measure_commit.h"
#include "editing/member_swap.h"
#include "editing/memory_undo_stack.h"
#include "editing/moved_bars.h"
#include "editing/record_footprint.h"
#include "model/element_counter.h"
#include "model/score.h"
#include "view/score_page.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tesk::editing {

namespace {

[[noreturn]] void throwHistoryMisfit()
{
    throw std::runtime_error("The undo history does not fit the score.");
}

// Whether two objects hold the same members with values alike, as `alike` tells by the member's key.
template <class Alike>
bool membersAlike(const Json& one, const Json& other, const Alike& alike)
{
    if (!one.is_object() || !other.is_object() || one.size() != other.size())
        return one == other;
    for (auto a = one.begin(), b = other.begin(); a != one.end(); ++a, ++b)
        if (a.key() != b.key() || !alike(a.key(), a.value(), b.value()))
            return false;
    return true;
}

template <class Alike>
bool elementsAlike(const Json& one, const Json& other, const Alike& alike)
{
    if (!one.is_array() || !other.is_array() || one.size() != other.size())
        return one == other;
    for (std::size_t i = 0; i < one.size(); ++i)
        if (!alike(one[i], other[i]))
            return false;
    return true;
}

// Whether two bar headers are one header wherever it stands: alike in all but the bar's number and start.
bool sameHeaderElsewhere(const Json& one, const Json& other)
{
    return membersAlike(one, other, [](const std::string& key, const Json& a, const Json& b) {
        return key == "number" || key == "start" || a == b;
    });
}

// Whether two measures are one measure wherever it stands: alike in all but their header index and beat starts.
bool sameMeasureElsewhere(const Json& one, const Json& other)
{
    const auto beatAlike = [](const Json& a, const Json& b) {
        return membersAlike(a, b, [](const std::string& key, const Json& x, const Json& y) {
            return key == "start" || x == y;
        });
    };
    const auto voiceAlike = [&beatAlike](const Json& a, const Json& b) {
        return membersAlike(a, b, [&beatAlike](const std::string& key, const Json& x, const Json& y) {
            return key == "beats" ? elementsAlike(x, y, beatAlike) : x == y;
        });
    };
    return membersAlike(one, other, [&voiceAlike](const std::string& key, const Json& a, const Json& b) {
        return key == "headerIndex" || (key == "voices" ? elementsAlike(a, b, voiceAlike) : a == b);
    });
}

bool sameMember(const Json& one, const Json& other, const std::string& key)
{
    const auto a = one.find(key);
    const auto b = other.find(key);
    return a == one.end() ? b == other.end() : b != other.end() && *a == *b;
}

// The first bar that every apply numbers and times again, when the edited document is the live one with the run
// moved and bars changed, and both keep what stamping writes from there on; -1 when it is not.
int firstRetimedBar(const Score& score, const Json& edited, const BarRun& run)
{
    const Json& live = score.document;
    if (!edited.is_object() || edited.size() != live.size())
        return -1;
    for (auto member = live.begin(); member != live.end(); ++member)
        if (member.key() != "song" && !sameMember(live, edited, member.key()))
            return -1;
    const Json& liveSong = live.at("song");
    const Json* song = memberOf(edited, "song");
    if (song == nullptr || !song->is_object())
        return -1;
    for (const Json* side : {&liveSong, song})
        for (auto member = side->begin(); member != side->end(); ++member)
            if (songMemberCompiled(member.key()) && member.key() != "tracks" && member.key() != "measureHeaders"
                && !sameMember(liveSong, *song, member.key()))
                return -1;
    const Json* headers = memberOf(*song, "measureHeaders");
    const Json* tracks = memberOf(*song, "tracks");
    const Json& liveHeaders = headersOf(live);
    const Json& liveTracks = tracksOf(live);
    const auto bars = static_cast<int>(liveHeaders.size());
    if (headers == nullptr || tracks == nullptr || !headers->is_array() || !tracks->is_array() || run.position < 0
        || run.removed < 0 || run.inserted < 0 || run.position + run.removed > bars || bars != score.barCount
        || static_cast<std::int64_t>(headers->size()) != std::int64_t(bars) - run.removed + run.inserted
        || headers->empty() || headers->size() > static_cast<std::size_t>(scoreBarLimit)
        || tracks->size() != liveTracks.size() || tracks->size() != score.tracks.size())
        return -1;
    for (std::size_t t = 0; t < liveTracks.size(); ++t) {
        const Json& liveTrack = liveTracks[t];
        const Json& track = (*tracks)[t];
        if (!track.is_object() || track.size() != liveTrack.size())
            return -1;
        for (auto member = liveTrack.begin(); member != liveTrack.end(); ++member)
            if (member.key() != "measures" && !sameMember(liveTrack, track, member.key()))
                return -1;
        const Json* measures = memberOf(track, "measures");
        if (measures == nullptr || !measures->is_array() || measures->size() != headers->size()
            || liveTrack.at("measures").size() != liveHeaders.size())
            return -1;
    }
    int from = run.position;
    for (int bar = 0; bar < run.position; ++bar)
        if (liveHeaders[static_cast<std::size_t>(bar)] != (*headers)[static_cast<std::size_t>(bar)]) {
            from = bar;
            break;
        }
    return retimedFrom(live, from) && retimedFrom(edited, from) ? from : -1;
}

// The bars of a run while they are out of the score: their headers, and each track's measures and compiled bars.
struct HeldRun {
    std::vector<Json> headers;
    std::vector<std::vector<Json>> measures;
    std::vector<std::vector<Measure>> records;
};

// Puts the held elements in place of `count` elements of the list from `first` on, and holds those instead.
template <class List, class Held>
void exchange(List& list, std::size_t first, std::size_t count, Held& held)
{
    const auto begin = list.begin() + static_cast<std::ptrdiff_t>(first);
    Held out(std::make_move_iterator(begin), std::make_move_iterator(begin + static_cast<std::ptrdiff_t>(count)));
    list.erase(begin, begin + static_cast<std::ptrdiff_t>(count));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(held.begin()),
                std::make_move_iterator(held.end()));
    held = std::move(out);
}

// A bar outside the runs that the edit changed, at its place in the edited score: its header when that changed,
// the measures that changed, and the compiled bars of the tracks whose measure or header changed, each as it is in
// the state not installed.
struct ChangedBar {
    std::optional<Json> header;
    std::map<int, Json> measures;
    std::map<int, Measure> records;
};

struct BarRunClosure {
    EditHost* host;
    BarRun run;
    int from;  // the first bar that every apply numbers and times again
    HeldRun held;  // the run out of the score: the one put in until the first redo, the one taken out after it
    std::map<int, ChangedBar> changed;  // by bar of the edited score
    MemberSwap song;
    Selection selectionBefore;
    Selection selectionAfter;
    // Whether each apply turns the range selection off: the bars it covered moved or their headers changed, as
    // when a new score is installed. An edit inside the bars' measures alone leaves it, as a measure edit does.
    bool dropsSelection = true;

    void operator()(bool after)
    {
        const std::shared_ptr<Score> score = host->liveScore();
        if (score == nullptr)
            throw std::runtime_error("There is no score to edit.");
        checkFits(*score, after);
        ScorePage& page = host->page();
        releaseHeldWarning(*host, *score);
        const Selection& selection = after ? selectionAfter : selectionBefore;
        if (!after)
            swapChanged(*score, page, selection, false);
        exchangeRun(*score, after ? run.removed : run.inserted);
        if (after)
            swapChanged(*score, page, selection, true);
        swapMembers(score->document.at("song"), song);
        retimeBars(*score, from);
        if (dropsSelection)
            page.clearSelection();
        restoreBarCursor(*score, page, selection);
        showChanges(*score, after);
        page.relayout(false);
        host->syncViewsToCursor(true);
        host->updateWindowTitle();
        if (host->playing())
            host->replanPlayback();
        // Notes changed inside the bars alone are played at the cursor, as any edit of measures is.
        if (!dropsSelection && !host->pianoRollEditing())
            host->auditionEdit(measureAt(score->document, selection.track, selection.bar), page.cursorTick());
    }

    // Where a bar of the edited score stood in the live one.
    int livePlace(int bar) const { return bar < run.position ? bar : bar + run.removed - run.inserted; }

    void checkFits(const Score& score, bool after) const
    {
        const Json& headers = headersOf(score.document);
        const Json& tracks = tracksOf(score.document);
        const std::size_t bars = headers.size();
        const auto taken = static_cast<std::size_t>(after ? run.removed : run.inserted);
        const auto put = static_cast<std::size_t>(after ? run.inserted : run.removed);
        const std::size_t edited = after ? bars - taken + put : bars;
        if (static_cast<std::size_t>(run.position) + taken > bars || tracks.size() != score.tracks.size()
            || held.measures.size() != score.tracks.size() || held.headers.size() != put
            || (!changed.empty() && static_cast<std::size_t>(changed.rbegin()->first) >= edited))
            throwHistoryMisfit();
        for (std::size_t t = 0; t < tracks.size(); ++t)
            if (tracks[t].at("measures").size() != bars || score.tracks[t].measures.size() != bars)
                throwHistoryMisfit();
    }

    void exchangeRun(Score& score, int taken)
    {
        const auto first = static_cast<std::size_t>(run.position);
        const auto count = static_cast<std::size_t>(taken);
        exchange(headersOf(score.document).get_ref<Json::array_t&>(), first, count, held.headers);
        Json& tracks = tracksOf(score.document);
        for (std::size_t t = 0; t < score.tracks.size(); ++t) {
            exchange(tracks[t].at("measures").get_ref<Json::array_t&>(), first, count, held.measures[t]);
            exchange(score.tracks[t].measures, first, count, held.records[t]);
        }
        score.barCount = static_cast<int>(headersOf(score.document).size());
    }

    // Exchanges the changed headers, measures and compiled bars with those held, the score standing as edited.
    void swapChanged(Score& score, ScorePage& page, const Selection& selection, bool after)
    {
        Json& headers = headersOf(score.document);
        Json& tracks = tracksOf(score.document);
        for (auto& [bar, change] : changed) {
            const auto index = static_cast<std::size_t>(bar);
            if (change.header)
                headers[index].swap(*change.header);
            for (auto& [track, measure] : change.measures)
                tracks[static_cast<std::size_t>(track)].at("measures")[index].swap(measure);
            // The bar where the cursor comes back to, in the score as it is once installed.
            const int installed = after ? bar : livePlace(bar);
            for (auto& [track, record] : change.records) {
                Measure& live = score.tracks[static_cast<std::size_t>(track)].measures[index];
                record.suppressMismatchWarning =
                    heldMismatch(live, record, selection.track == track && selection.bar == installed);
                page.dropMeasureCaches(track, live, record);
                std::swap(live, record);
            }
        }
    }

    // The overview follows the bars that moved and changed, and its headers and the marker strip their headers.
    void showChanges(const Score& score, bool after) const
    {
        const int out = after ? run.removed : run.inserted;
        const int in = after ? run.inserted : run.removed;
        if (out != in)
            host->barColumnsShifted(run.position, in > out);
        const auto tracks = static_cast<int>(score.tracks.size());
        for (int bar = run.position; bar < run.position + in; ++bar) {
            host->barHeaderChanged(bar);
            for (int track = 0; track < tracks; ++track)
                host->barCellChanged(track, bar);
        }
        for (const auto& [bar, change] : changed) {
            const int shown = after ? bar : livePlace(bar);
            if (change.header)
                host->barHeaderChanged(shown);
            for (const auto& [track, record] : change.records)
                host->barCellChanged(track, shown);
        }
        host->refreshMarkerHeader();
    }
};

// What a change costs the history: the larger of its two states, since it keeps one of them at a time.
std::uint64_t eitherState(std::uint64_t one, std::uint64_t other)
{
    return std::max(one, other);
}

std::uint64_t barFootprint(const Json& header, const std::vector<const Json*>& measures,
                           const std::vector<const Measure*>& records)
{
    std::uint64_t bytes = jsonFootprint(header);
    for (const Json* measure : measures)
        bytes += jsonFootprint(*measure);
    for (const Measure* record : records)
        bytes += recordFootprint(*record);
    return bytes;
}

}

void commitBarRun(EditHost& host, const QString& label, Json document, const BarRun& run, const Selection& after)
{
    const std::shared_ptr<Score> score = host.liveScore();
    if (score == nullptr)
        return;
    const int from = firstRetimedBar(*score, document, run);
    if (from < 0) {
        commitDocument(host, label, std::move(document), after);
        return;
    }
    const Json& liveHeaders = headersOf(score->document);
    const Json& liveTracks = tracksOf(score->document);
    Json& headers = headersOf(document);
    Json& tracks = tracksOf(document);
    const std::size_t trackCount = score->tracks.size();
    const auto bars = static_cast<int>(headers.size());
    const auto measureOf = [](Json& list, int track, int bar) -> Json& {
        return list[static_cast<std::size_t>(track)].at("measures")[static_cast<std::size_t>(bar)];
    };
    const auto compiled = [&](int track, int bar) {
        return compileMeasure(measureOf(tracks, track, bar), headers, score->tracks[std::size_t(track)].stringCount,
                              bars);
    };

    BarRunClosure closure{&host, run, from, {}, {}, {}, pageCursor(host.page()), after};
    closure.held.measures.resize(trackCount);
    closure.held.records.resize(trackCount);
    // Every bar of the edited score is counted against the score's limits, the live compiled bars where the
    // bars stayed as they were.
    ElementCounter counts;
    std::uint64_t bytes = 0;
    std::uint64_t runIn = 0;
    for (int bar = 0; bar < bars; ++bar) {
        if (bar >= run.position && bar < run.position + run.inserted) {
            std::vector<const Json*> measures;
            for (std::size_t t = 0; t < trackCount; ++t) {
                closure.held.records[t].push_back(compiled(int(t), bar));
                counts.add(closure.held.records[t].back());
                measures.push_back(&measureOf(tracks, int(t), bar));
            }
            runIn += barFootprint(headers[std::size_t(bar)], measures, {});
            continue;
        }
        const auto live = static_cast<std::size_t>(closure.livePlace(bar));
        const Json& liveHeader = liveHeaders[live];
        const bool headerChanged = bar >= from && !sameHeaderElsewhere(liveHeader, headers[std::size_t(bar)]);
        ChangedBar change;
        for (std::size_t t = 0; t < trackCount; ++t) {
            const Json& liveMeasure = liveTracks[t].at("measures")[live];
            Json& measure = measureOf(tracks, int(t), bar);
            const bool measureChanged =
                bar >= from ? !sameMeasureElsewhere(liveMeasure, measure) : liveMeasure != measure;
            const Measure& liveRecord = score->tracks[t].measures[live];
            if (!headerChanged && !measureChanged) {
                counts.add(liveRecord);
                continue;
            }
            Measure record = compiled(int(t), bar);
            counts.add(record);
            bytes += eitherState(recordFootprint(liveRecord), recordFootprint(record));
            change.records.emplace(int(t), std::move(record));
            if (measureChanged) {
                bytes += eitherState(jsonFootprint(liveMeasure), jsonFootprint(measure));
                change.measures.emplace(int(t), std::move(measure));
            }
        }
        if (headerChanged) {
            bytes += eitherState(jsonFootprint(liveHeader), jsonFootprint(headers[std::size_t(bar)]));
            change.header = std::move(headers[std::size_t(bar)]);
        }
        if (!change.records.empty())
            closure.changed.emplace(bar, std::move(change));
    }
    for (int bar = run.position; bar < run.position + run.inserted; ++bar) {
        closure.held.headers.push_back(std::move(headers[std::size_t(bar)]));
        for (std::size_t t = 0; t < trackCount; ++t)
            closure.held.measures[t].push_back(std::move(measureOf(tracks, int(t), bar)));
    }
    for (const auto& records : closure.held.records)
        for (const Measure& record : records)
            runIn += recordFootprint(record);
    std::uint64_t runOut = 0;
    for (int bar = run.position; bar < run.position + run.removed; ++bar) {
        std::vector<const Json*> measures;
        std::vector<const Measure*> records;
        for (std::size_t t = 0; t < trackCount; ++t) {
            measures.push_back(&liveTracks[t].at("measures")[std::size_t(bar)]);
            records.push_back(&score->tracks[t].measures[std::size_t(bar)]);
        }
        runOut += barFootprint(liveHeaders[std::size_t(bar)], measures, records);
    }
    bytes += eitherState(runIn, runOut);

    const Json& liveSong = score->document.at("song");
    closure.song = changedMembers(liveSong, document.at("song"), {"tracks", "measureHeaders"});
    for (const auto& [key, value] : closure.song) {
        const auto found = liveSong.find(key);
        bytes += eitherState(value ? jsonFootprint(*value) : 0, found != liveSong.end() ? jsonFootprint(*found) : 0);
    }
    if (run.removed == 0 && run.inserted == 0 && closure.changed.empty() && closure.song.empty())
        return;
    closure.dropsSelection = run.removed != 0 || run.inserted != 0 || !closure.song.empty()
                             || std::any_of(closure.changed.begin(), closure.changed.end(),
                                            [](const auto& bar) { return bar.second.header.has_value(); });
    host.undoStack().push(new ScoreEditCommand(label, std::move(closure), bytes));
    host.focusEditingView();
}

}
