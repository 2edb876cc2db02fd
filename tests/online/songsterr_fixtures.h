#pragma once
// Builders for the tab service's notation JSON as the tests write it by hand, and the round trip every converted
// document must pass: a valid score, a verified ".gp5" save, and a reopened file equal to the document.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/gp5_round_trip.h"
#include "model/json.h"
#include "model/score.h"

namespace tesk::testing {

// A note on a 0-based string at a fret, with extra members.
inline Json sNote(int string, int fret, Json extra = Json::object())
{
    Json note{{"string", string}, {"fret", fret}};
    note.update(extra);
    return note;
}

// A beat of a note value with its notes and extra members. The notes come as a list of values, never as one
// braced Json: a braced single note would be copied as the note itself by some compilers, not made an array.
inline Json sBeat(int type, std::initializer_list<Json> notes = {}, Json extra = Json::object())
{
    Json beat{{"type", type}, {"notes", Json::array()}};
    for (const Json& note : notes)
        beat["notes"].push_back(note);
    beat.update(extra);
    return beat;
}

// One notation track; bars are appended one voice (or two) at a time.
class TrackBuilder {
public:
    TrackBuilder()
        : track_{{"instrumentId", 25}, {"name", "Guitar"}, {"tuning", {64, 59, 55, 50, 45, 40}},
                 {"measures", Json::array()}}
    {
    }

    TrackBuilder& set(const char* key, Json value)
    {
        track_[key] = std::move(value);
        return *this;
    }
    TrackBuilder& erase(const char* key)
    {
        track_.erase(key);
        return *this;
    }
    // A bar whose first voice holds the beats, with extra measure members ("signature", "marker", ...).
    TrackBuilder& bar(Json beats, Json extra = Json::object())
    {
        Json measure{{"voices", Json::array({Json{{"beats", std::move(beats)}}})}};
        measure.update(extra);
        track_["measures"].push_back(std::move(measure));
        return *this;
    }
    TrackBuilder& twoVoices(Json first, Json second)
    {
        track_["measures"].push_back(
            Json{{"voices", Json::array({Json{{"beats", std::move(first)}}, Json{{"beats", std::move(second)}}})}});
        return *this;
    }
    // count bars of four quarter notes on string 1 at fret 0.
    TrackBuilder& plainBars(int count)
    {
        for (int i = 0; i < count; ++i)
            bar(Json::array({sBeat(4, {sNote(0, 0)}), sBeat(4, {sNote(0, 2)}), sBeat(4, {sNote(0, 3)}), sBeat(4, {sNote(0, 5)})}));
        return *this;
    }
    Json build() const { return track_; }

private:
    Json track_;
};

inline Json songMeta(const char* artist = "Artist", const char* title = "Song")
{
    return Json{{"artist", artist}, {"title", title}};
}

}
