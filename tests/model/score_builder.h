#pragma once
// Small builders of score documents for tests and benchmarks: every object is a copy of the kind's default, so
// fixtures read as what they mean (ScoreBuilder().bar(3, 4).beat(quarter()...)) instead of long literals.
#include "model/defaults.h"
#include "model/json.h"
#include "model/timeline.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace tesk::testing {

inline Json kind(const char* name)
{
    return tesk::editing::defaults().at(name);
}

inline Json duration(int value, bool dotted = false, int enters = 1, int times = 1)
{
    Json result = kind("Duration");
    result["value"] = value;
    result["isDotted"] = dotted;
    result["tuplet"]["enters"] = enters;
    result["tuplet"]["times"] = times;
    return result;
}

// A normal note on a 1-based string.
inline Json note(int string, int fret)
{
    Json result = kind("Note");
    result["string"] = string;
    result["value"] = fret;
    result["type"]["value"] = 1;
    return result;
}

// A beat of the given status (1 played, 2 rest, 0 empty) holding the notes.
inline Json beat(const Json& length, std::initializer_list<Json> notes = {}, int status = 1)
{
    Json result = kind("Beat");
    result["duration"] = length;
    result["status"]["value"] = status;
    for (const Json& each : notes)
        result["notes"].push_back(each);
    return result;
}

inline Json rest(const Json& length)
{
    return beat(length, {}, 2);
}

// One Mix Table item: its value, whether it is for all tracks, and the beats it ramps over.
inline Json mixItem(int value, bool allTracks = false, int ramp = 0)
{
    Json made = kind("MixTableItem");
    made["value"] = value;
    made["allTracks"] = allTracks;
    made["duration"] = ramp;
    return made;
}

// A mix-table change to a tempo, shown on the score.
inline Json tempoChange(int bpm)
{
    Json change = kind("MixTableChange");
    change["tempo"] = kind("MixTableItem");
    change["tempo"]["value"] = bpm;
    change["hideTempo"] = false;
    return change;
}

inline Json emptyBeat()
{
    return beat(duration(4), {}, 0);
}

class ScoreBuilder {
public:
    // One six-string track and no bars yet.
    ScoreBuilder()
        : document_(tesk::editing::blankScore())
    {
        song()["measureHeaders"] = Json::array();
        song()["tracks"][0]["measures"] = Json::array();
    }

    // A further track with the given number of strings, holding an empty measure for every existing bar.
    ScoreBuilder& track(int stringCount = 6)
    {
        Json added = song()["tracks"][0];
        added["strings"] = Json::array();
        for (int number = 1; number <= stringCount; ++number) {
            Json string = kind("RivareString");
            string["number"] = number;
            string["value"] = 40 + 5 * (stringCount - number);
            added["strings"].push_back(std::move(string));
        }
        added["measures"] = Json::array();
        for (std::size_t bar = 0; bar < song()["measureHeaders"].size(); ++bar)
            added["measures"].push_back(kind("Measure"));
        song()["tracks"].push_back(std::move(added));
        track_ = song()["tracks"].size() - 1;
        return *this;
    }

    // A new bar of numerator/denominator on every track; later beats go into it.
    ScoreBuilder& bar(int numerator = 4, int denominator = 4)
    {
        Json header = kind("MeasureHeader");
        header["timeSignature"]["numerator"] = numerator;
        header["timeSignature"]["denominator"]["value"] = denominator;
        song()["measureHeaders"].push_back(std::move(header));
        for (Json& each : song()["tracks"])
            each["measures"].push_back(kind("Measure"));
        voice_ = 0;
        return *this;
    }

    // Selects the track and voice later beats go into.
    ScoreBuilder& onTrack(std::size_t index)
    {
        track_ = index;
        return *this;
    }

    ScoreBuilder& voice(std::size_t index)
    {
        voice_ = index;
        return *this;
    }

    ScoreBuilder& beat(Json added)
    {
        song()["tracks"][track_]["measures"].back()["voices"][voice_]["beats"].push_back(std::move(added));
        return *this;
    }

    ScoreBuilder& beats(std::size_t count, const Json& each)
    {
        for (std::size_t i = 0; i < count; ++i)
            beat(each);
        return *this;
    }

    // Direct access for the few fields a fixture changes by hand.
    Json& song() { return document_["song"]; }
    Json& lastHeader() { return song()["measureHeaders"].back(); }
    Json& lastMeasure() { return song()["tracks"][track_]["measures"].back(); }

    // The document with bar numbers, bar starts and beat starts stamped.
    Json document() const
    {
        Json stamped = document_;
        tesk::editing::stampTimeline(stamped);
        return stamped;
    }

    // The same, stamped in place and moved out, for documents too large to copy.
    Json take()
    {
        tesk::editing::stampTimeline(document_);
        return std::move(document_);
    }

private:
    Json document_;
    std::size_t track_ = 0;
    std::size_t voice_ = 0;
};

}
