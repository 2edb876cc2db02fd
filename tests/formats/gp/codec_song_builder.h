/*
 * Builds songs as JSON by copying codec templates and overwriting the few members a test cares
 * about. SongBuilder keeps one song and a running start tick, and its calls depend on order: bars
 * and tracks first, then measures, which sizes each track's list from the headers present at that
 * moment, and only then voices and beats. The free functions make the notes and beats that addBeat
 * stamps with a start and appends. quarterNoteSong runs the whole sequence and returns a copy of
 * the result.
 */
#pragma once
// Small builders of songs for codec tests and benchmarks: bars, tracks and beats copied from the
// codec's own templates, so every object carries all its fields.
#include "formats/gp/codec_stream.h"

#include <initializer_list>
#include <vector>

namespace tesk::gp::testing {

inline Json standardStrings(std::initializer_list<int> tuning = {64, 59, 55, 50, 45, 40})
{
    Json strings = Json::array();
    int number = 1;
    for (const int value : tuning)
        strings.push_back(Json{{"$type", "RivareString"}, {"number", number++}, {"value", value}});
    return strings;
}

class SongBuilder {
public:
    explicit SongBuilder(Json versionTuple = Json::array({5, 1, 0}))
        : song_(codecTemplate("Song"))
    {
        song_["versionTuple"] = std::move(versionTuple);
        song_["pageSetup"]["headerAndFooter"] = 511;
    }

    SongBuilder& bars(int count, int numerator = 4, int denominator = 4)
    {
        Json& headers = song_["measureHeaders"];
        for (int i = 0; i < count; ++i) {
            Json header = codecTemplate("MeasureHeader");
            header["timeSignature"]["numerator"] = numerator;
            header["timeSignature"]["denominator"]["value"] = denominator;
            // Numbering and starts continue from the bars already present, so calling this again
            // with another time signature appends to the song.
            header["number"] = int(headers.size()) + 1;
            header["start"] = nextStart_;
            // A whole note is 3840 ticks, so a 4/4 bar advances 3840 and a 6/8 bar 6 * 3840 / 8 =
            // 2880.
            nextStart_ += std::int64_t(numerator) * 3840 / denominator;
            headers.push_back(std::move(header));
        }
        return *this;
    }

    SongBuilder& track(const std::string& name, Json strings = standardStrings(), int channel = 0)
    {
        Json track = codecTemplate("Track");
        track["name"] = name;
        track["number"] = int(song_["tracks"].size()) + 1;
        track["strings"] = std::move(strings);
        track["channel"]["channel"] = channel;
        track["channel"]["effectChannel"] = channel + 1;
        track["clefTranspose"] = 0;
        track["clefTransposeSecondary"] = 0;
        song_["tracks"].push_back(std::move(track));
        return *this;
    }

    // Gives every track one empty measure per bar; call after bars() and track().
    SongBuilder& measures()
    {
        for (Json& track : song_["tracks"]) {
            // Starting from a fresh array means a second call drops the beats added so far.
            track["measures"] = Json::array();
            for (std::size_t m = 0; m < song_["measureHeaders"].size(); ++m) {
                Json measure = codecTemplate("Measure");
                measure["headerIndex"] = int(m);
                track["measures"].push_back(std::move(measure));
            }
        }
        return *this;
    }

    // The indices count from zero and must name existing entries, because indexing a mutable JSON
    // array past its end grows it with nulls.
    Json& voice(int track, int bar, int voice = 0)
    {
        return song_["tracks"][std::size_t(track)]["measures"][std::size_t(bar)]["voices"][std::size_t(voice)];
    }

    // Appends a beat to a voice, stamping its start from the beats already there.
    Json& addBeat(int track, int bar, Json beat, int voiceIndex = 0)
    {
        Json& beats = voice(track, bar, voiceIndex)["beats"];
        std::int64_t start = song_["measureHeaders"][std::size_t(bar)]["start"].get<std::int64_t>();
        // Adds up the lengths by duration value alone, which must not be zero. In the first bar,
        // which starts at 960, a quarter and an eighth put the next beat at 960 + 960 + 480 =
        // 2400.
        for (const Json& earlier : beats)
            start += 3840 / earlier["duration"]["value"].get<int>();
        beat["start"] = start;
        beats.push_back(std::move(beat));
        // The reference can dangle once another beat is appended to the same voice, since the
        // array may reallocate.
        return beats.back();
    }

    Json& song() { return song_; }
    Json build() const { return song_; }

private:
    Json song_;
    std::int64_t nextStart_ = 960;
};

inline Json note(int string, int fret)
{
    Json n = codecTemplate("Note");
    n["string"] = string;
    n["value"] = fret;
    n["type"]["value"] = 1;
    return n;
}

inline Json beat(int durationValue, std::vector<Json> notes = {})
{
    Json b = codecTemplate("Beat");
    b["duration"]["value"] = durationValue;
    b["status"]["value"] = notes.empty() ? 2 : 1;
    for (Json& n : notes)
        b["notes"].push_back(std::move(n));
    return b;
}

// A version 5.10 song of `tracks` tracks whose every voice 0 holds one-note quarter beats, about
// `beatCount` beats in all.
inline Json quarterNoteSong(int beatCount, int tracks)
{
    // Division rounds down: 100 beats over 3 tracks give 100 / 12 = 8 bars, 96 beats in all. At
    // least one bar is made, and the track count must not be zero.
    const int bars = std::max(1, beatCount / (4 * tracks));
    SongBuilder builder;
    builder.bars(bars);
    for (int t = 0; t < tracks; ++t)
        builder.track("Track " + std::to_string(t + 1), standardStrings(), t);
    builder.measures();
    for (int t = 0; t < tracks; ++t) {
        for (int m = 0; m < bars; ++m) {
            // Strings cycle through 1 to 6, matching the six default strings, and frets through 0
            // to 11. Bar 5, beat 3 gives string 3, fret 8.
            for (int b = 0; b < 4; ++b)
                builder.addBeat(t, m, beat(4, {note(1 + (b + m) % 6, (m + b) % 12)}));
        }
    }
    return builder.build();
}

}
