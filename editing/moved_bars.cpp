// The live score around bars moved in place: one pass from the first moved bar restamps the document and the
// compiled records, so that neither is built again.
#include "editing/moved_bars.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/score.h"
#include "model/ticks.h"
#include "model/timeline.h"
#include "view/score_page.h"

#include <algorithm>

namespace tesk::editing {

// Expects the bars already moved in both places: tracks are matched by position, and each needs a
// measure for every header from here on. With from at the header count nothing is written.
void retimeBars(Score& score, int from)
{
    Json& headers = headersOf(score.document);
    Json& tracks = tracksOf(score.document);
    std::int64_t start = firstBarTick;
    // The chain starts at the bar before the first one rewritten: its start of 4800 and length of
    // 3840 would put the next bar at 8640.
    if (from > 0) {
        const Json& previous = headers[static_cast<std::size_t>(from - 1)];
        start = integerOr(previous, "start", firstBarTick) + headerTicks(previous);
    }
    for (int bar = from; bar < static_cast<int>(headers.size()); ++bar) {
        const auto index = static_cast<std::size_t>(bar);
        Json& header = headers[index];
        header["number"] = bar + 1;
        header["start"] = start;
        for (std::size_t t = 0; t < score.tracks.size(); ++t) {
            Json& measure = tracks[t].at("measures")[index];
            measure["headerIndex"] = bar;
            stampBeatStarts(measure, start);
            Measure& record = score.tracks[t].measures[index];
            record.headerIndex = bar;
            record.start = static_cast<int>(start);
            // The beats of both voices share one list, so each voice keeps its own clock. In a bar
            // at 4800, beats of 960 and 480 ticks in one voice start at 4800 and 5760; a beat of
            // status 0 gets a start but takes no time.
            std::int64_t running[2] = {start, start};
            for (Beat& beat : record.beats) {
                std::int64_t& voiceTick = running[beat.voice == 1 ? 1 : 0];
                beat.start = static_cast<int>(voiceTick);
                if (beat.status != 0)
                    voiceTick += beat.ticks;
            }
        }
        // The header's length moves the next bar, not the sum of the beats, so a bar filled
        // wrongly does not shift those after it.
        start += headerTicks(header);
    }
}

namespace {

bool holdsInteger(const Json& object, const char* key, std::int64_t value)
{
    const auto found = object.find(key);
    // The type is checked too, since a JSON 3.0 compares equal to 3 but would not come back as it
    // was.
    return found != object.end() && found->is_number_integer() && *found == value;
}

}

bool retimedFrom(const Json& document, int from)
{
    const Json& headers = headersOf(document);
    const Json& tracks = tracksOf(document);
    if (from < 0 || static_cast<std::size_t>(from) > headers.size())
        return false;
    // Must derive the starts exactly as retimeBars does, or the answer no longer describes what
    // that writes.
    std::int64_t start = firstBarTick;
    if (from > 0) {
        const Json& previous = headers[static_cast<std::size_t>(from - 1)];
        start = integerOr(previous, "start", firstBarTick) + headerTicks(previous);
    }
    for (std::size_t bar = static_cast<std::size_t>(from); bar < headers.size(); ++bar) {
        const Json& header = headers[bar];
        const auto index = static_cast<std::int64_t>(bar);
        if (!holdsInteger(header, "number", index + 1) || !holdsInteger(header, "start", start))
            return false;
        for (const Json& track : tracks) {
            const Json& measure = track.at("measures").at(bar);
            if (!holdsInteger(measure, "headerIndex", index) || !beatStartsMatch(measure, start))
                return false;
        }
        start += headerTicks(header);
    }
    return true;
}

void releaseHeldWarning(EditHost& host, Score& score)
{
    const Selection remembered = host.rememberedCursor();
    // A remembered cursor outside the score's tracks or bars has no record to release, so the host
    // is not told either.
    if (remembered.track < 0 || static_cast<std::size_t>(remembered.track) >= score.tracks.size()
        || remembered.bar < 0 || remembered.bar >= score.barCount)
        return;
    Measure& record =
        score.tracks[static_cast<std::size_t>(remembered.track)].measures[static_cast<std::size_t>(remembered.bar)];
    if (!record.suppressMismatchWarning)
        return;
    record.suppressMismatchWarning = false;
    host.mismatchWarningReleased();
}

void restoreBarCursor(const Score& score, ScorePage& page, const Selection& selection)
{
    const int trackCount = static_cast<int>(score.tracks.size());
    // clamp needs ordered bounds, so the score must have at least one track and one bar; the
    // string's upper bound is raised to 1 for a track without strings.
    const int track = std::clamp(selection.track, 0, trackCount - 1);
    page.setCurrentTrack(track);
    page.cursorBar = std::clamp(selection.bar, 0, score.barCount - 1);
    page.cursorVoice = selection.voice > 0 ? 1 : 0;
    page.cursorBeat = selection.beat;
    page.cursorString =
        std::clamp(selection.string, 1, std::max(1, score.tracks[static_cast<std::size_t>(track)].stringCount));
    page.rememberedTick = -1;
}

}
