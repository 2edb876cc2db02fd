#pragma once
// A small builder of compiled scores for playback and timing tests: bars, headers and beats on top of the blank
// score, restamped and validated like a real document.
#include "model/defaults.h"
#include "model/score.h"
#include "model/timeline.h"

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

}
