#pragma once
// Keyboard entry on small scores: a score of one six-string track in standard tuning, a host whose digit clock
// the test advances, and a short text for a voice ("4(1:12) r8 4.(2:x5)") that a table of cases reads at a glance.
#include "edit_host_fixture.h"
#include "editing/tab_entry.h"
#include "model/json.h"
#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"

#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tesk::testing {

// One bar per list of beats on the only track (six strings, 64 59 55 50 45 40 from string 1).
inline Json barsOf(std::initializer_list<std::vector<Json>> bars)
{
    ScoreBuilder builder;
    for (const std::vector<Json>& beats : bars) {
        builder.bar();
        for (const Json& each : beats)
            builder.beat(each);
    }
    return builder.take();
}

// A quarter holding the notes, a quarter rest without any.
inline Json quarter(std::initializer_list<Json> notes)
{
    return notes.size() == 0 ? rest(duration(4)) : beat(duration(4), notes);
}

// A tie note continuing the previous note on the string.
inline Json tied(int string, int fret)
{
    Json result = note(string, fret);
    result["type"]["value"] = 2;
    return result;
}

// The document with one member of its only track replaced.
inline Json withTrack(Json document, const char* key, Json value)
{
    document["song"]["tracks"][0][key] = std::move(value);
    return document;
}

// One key of a sequence, after the milliseconds that pass before it.
struct Stroke {
    int key;
    int afterMs = 100;
};

// The host's digit clock, advanced by the test instead of waiting.
inline void useTestClock(RecordingHost& host, std::int64_t& now)
{
    host.entry().fretDigitTimer.clock = [&now] { return now; };
}

// Presses each key after its pause.
inline void press(RecordingHost& host, std::int64_t& now, const std::vector<Stroke>& keys)
{
    for (const Stroke& stroke : keys) {
        now += stroke.afterMs;
        editing::editSelection(host, stroke.key, Qt::NoModifier);
    }
}

inline QStringList undoLabels(const MemoryUndoStack& stack)
{
    QStringList labels;
    for (const auto& entry : stack.entries)
        labels << entry.command->text();
    return labels;
}

inline void placeCursor(RecordingHost& host, int bar, int beat, int string = 1, int voice = 0)
{
    editing::setPageCursor(host.page(), editing::Selection{0, bar, voice, beat, string});
}

}
