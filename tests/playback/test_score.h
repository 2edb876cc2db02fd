#pragma once
// A small builder of compiled scores for playback and timing tests: bars, headers and beats on top of the blank
// score, restamped and validated like a real document.
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"
#include "playback/playback_events.h"

#include <string>
#include <utility>

namespace tesk::testing {

class TestScore {
public:
    explicit TestScore(int trackCount = 1, int barCount = 1)
        : document_(editing::blankScore())
    {
        Json& song = document_["song"];
        const Json track = song["tracks"][0];
        for (int t = 1; t < trackCount; ++t) {
            Json copy = track;
            copy["name"] = "Track " + std::to_string(t + 1);
            copy["number"] = t + 1;
            song["tracks"].push_back(std::move(copy));
        }
        const Json header = song["measureHeaders"][0];
        for (int b = 1; b < barCount; ++b) {
            song["measureHeaders"].push_back(header);
            for (Json& each : song["tracks"])
                each["measures"].push_back(each["measures"][0]);
        }
    }

    Json& song() { return document_["song"]; }
    Json& header(int bar) { return song()["measureHeaders"][bar]; }
    Json& channel(int track) { return song()["tracks"][track]["channel"]; }

    TestScore& timeSignature(int bar, int numerator, int denominator)
    {
        header(bar)["timeSignature"]["numerator"] = numerator;
        header(bar)["timeSignature"]["denominator"]["value"] = denominator;
        return *this;
    }

    TestScore& repeatOpen(int bar)
    {
        header(bar)["isRepeatOpen"] = true;
        return *this;
    }

    TestScore& repeatClose(int bar, int repeats)
    {
        header(bar)["repeatClose"] = repeats;
        return *this;
    }

    TestScore& alternative(int bar, int mask)
    {
        header(bar)["repeatAlternative"] = mask;
        return *this;
    }

    TestScore& marker(int bar, const std::string& title)
    {
        Json marker = editing::defaults()["Marker"];
        marker["title"] = title;
        header(bar)["marker"] = std::move(marker);
        return *this;
    }

    // A jump sign ("Da Capo", "Da Segno al Fine", ...) read at the end of the bar.
    TestScore& fromDirection(int bar, const std::string& name)
    {
        Json sign = editing::defaults()["DirectionSign"];
        sign["name"] = name;
        header(bar)["fromDirection"] = std::move(sign);
        return *this;
    }

    TestScore& percussion(int track)
    {
        song()["tracks"][track]["isPercussionTrack"] = true;
        return *this;
    }

    TestScore& tripletFeel(int bar, int feel)
    {
        header(bar)["tripletFeel"]["value"] = feel;
        return *this;
    }

    // Appends a beat of the given note value to a voice; a played beat (status 1) gets one normal note on string 1.
    Json& beat(int track, int bar, int voice, int value, int status = 1)
    {
        Json beat = editing::defaults()["Beat"];
        beat["duration"]["value"] = value;
        beat["status"]["value"] = status;
        if (status == 1)
            beat["notes"].push_back(note(1, 0));
        Json& beats = song()["tracks"][track]["measures"][bar]["voices"][voice]["beats"];
        beats.push_back(std::move(beat));
        return beats.back();
    }

    // Fills a voice of a bar with beats of one note value.
    TestScore& beats(int track, int bar, int voice, int value, int count, int status = 1)
    {
        for (int i = 0; i < count; ++i)
            beat(track, bar, voice, value, status);
        return *this;
    }

    static Json note(int string, int fret, int type = 1)
    {
        Json note = editing::defaults()["Note"];
        note["string"] = string;
        note["value"] = fret;
        note["type"]["value"] = type;
        return note;
    }

    // A BendEffect through points {position 0..12, value in quarter tones}.
    static Json bend(std::initializer_list<std::pair<int, int>> points)
    {
        Json bend = editing::defaults()["BendEffect"];
        for (const auto& [position, value] : points) {
            Json point = editing::defaults()["BendPoint"];
            point["position"] = position;
            point["value"] = value;
            bend["points"].push_back(std::move(point));
        }
        return bend;
    }

    // transition: 0 none, 1 slide, 2 bend, 3 hammer.
    static Json grace(int fret, int duration, int transition = 0, bool onBeat = false)
    {
        Json grace = editing::defaults()["GraceEffect"];
        grace["fret"] = fret;
        grace["duration"] = duration;
        grace["transition"]["value"] = transition;
        grace["isOnBeat"] = onBeat;
        return grace;
    }

    static Json trill(int fret, int value)
    {
        Json trill = editing::defaults()["TrillEffect"];
        trill["fret"] = fret;
        trill["duration"]["value"] = value;
        return trill;
    }

    static Json mixItem(double value, int duration = 0, bool allTracks = false)
    {
        Json item = editing::defaults()["MixTableItem"];
        item["value"] = value;
        item["duration"] = duration;
        item["allTracks"] = allTracks;
        return item;
    }

    // A mix-table change holding the given items, such as {{"tempo", mixItem(100)}}.
    static Json mixChange(std::initializer_list<std::pair<const char*, Json>> items)
    {
        Json change = editing::defaults()["MixTableChange"];
        for (const auto& [key, item] : items)
            change[key] = item;
        return change;
    }

    static void setMixChange(Json& beat, Json change) { beat["effect"]["mixTableChange"] = std::move(change); }

    Score build() const
    {
        Json document = document_;
        editing::stampTimeline(document);
        return Score(std::move(document));
    }

private:
    Json document_;
};

// The event builder's sequence of a test score, every track sounding unless mute and solo are applied.
inline PlaybackSequence builtEvents(const TestScore& score, int applyMuteSolo = 0)
{
    return buildPlaybackEvents(score.build(), applyMuteSolo);
}

}
