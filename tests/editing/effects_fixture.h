#pragma once
// A score page over a small score for the effect, notation and position commands: the cursor and a range
// selection set as a user would, and the undo check every command shares.
#include "edit_host_fixture.h"
#include "editing/measure_commit.h"
#include "model/score.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace tesk::testing {

// A tie note on a string at a fret, and a dead note.
inline Json tieNoteOn(int string, int fret)
{
    Json result = note(string, fret);
    result["type"]["value"] = 2;
    return result;
}

inline Json deadNoteOn(int string)
{
    Json result = note(string, 0);
    result["type"]["value"] = 3;
    return result;
}

// A copy of a Json with one change made by a function, for fixture variations.
inline Json with(Json value, const std::function<void(Json&)>& change)
{
    change(value);
    return value;
}

class EffectDesk {
public:
    explicit EffectDesk(Json document) : host(std::move(document)) {}

    void cursorTo(int bar, int beat, int string = 1, int voice = 0, int track = 0)
    {
        host.page().selectionActive = false;
        host.page().rememberedTick = -1;
        editing::setPageCursor(host.page(), {track, bar, voice, beat, string});
    }

    // A range selection between two ticks, each counted from its bar's start.
    void select(int firstBar, std::int64_t firstOffset, int lastBar, std::int64_t lastOffset, bool wholeBars = false)
    {
        ScorePage& page = host.page();
        page.selectionActive = true;
        page.wholeBarSelection = wholeBars;
        page.selectionAnchor = {lastBar, barStart(lastBar) + lastOffset};
        page.selectionEnd = {firstBar, barStart(firstBar) + firstOffset};
    }

    std::int64_t barStart(int bar) const
    {
        return host.score->tracks[0].measures[static_cast<std::size_t>(bar)].start;
    }
    std::string bytes() const { return host.score->document.dump(); }
    const Json& document() const { return host.score->document; }
    const Json& beatAt(int bar, int beat, int voice = 0, int track = 0) const
    {
        return document()["song"]["tracks"][static_cast<std::size_t>(track)]["measures"][static_cast<std::size_t>(bar)]
                         ["voices"][static_cast<std::size_t>(voice)]["beats"][static_cast<std::size_t>(beat)];
    }
    const Json& noteAt(int bar, int beat, int index = 0, int voice = 0) const
    {
        return beatAt(bar, beat, voice)["notes"][static_cast<std::size_t>(index)];
    }
    std::size_t steps() const { return host.stack.entries.size(); }

    // After a command that made one step: undo gives back the document before it byte for byte, and redo the
    // document after it.
    void expectOneUndoStep(const std::string& before, const std::string& label = {})
    {
        const std::string after = bytes();
        ASSERT_EQ(steps(), 1U) << label;
        ASSERT_NE(after, before) << label;
        host.stack.undo();
        EXPECT_EQ(bytes(), before) << label << ": undo";
        host.stack.redo();
        EXPECT_EQ(bytes(), after) << label << ": redo";
        EXPECT_NO_FATAL_FAILURE(expectConsistent(*host.score)) << label;
    }

    RecordingHost host;
};

}
