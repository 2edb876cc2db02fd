#pragma once
// A band whose tracks take every MIDI channel, so that a track's glide with its own channels busy can only borrow
// the channel another track keeps for its effects; shared by the tests of note rendering and of live mixing.
#include "tests/playback/test_score.h"

namespace tesk::testing {

// A whole note held on string 2 of the given track.
inline void heldNote(TestScore& score, int track, int voice)
{
    score.beat(track, 0, voice, 1)["notes"][0]["string"] = 2;
}

// Track 1, bar 1 (unless asked): E4 (64) slid legato up to F#4 (66) over two quarters, then a half rest; under it a
// whole B3 (59) held on string 2, so that the track's own channel is taken.
inline void legatoSlideOverAHeldNote(TestScore& score, int track = 0, int bar = 0)
{
    Json& first = score.beat(track, bar, 0, 4)["notes"][0];
    first["effect"]["slides"] = Json::array({{{"$enum", "SlideType"}, {"value", 2}}});
    score.beat(track, bar, 0, 4)["notes"][0]["value"] = 2;
    score.beats(track, bar, 0, 2, 1, 2);
    score.beat(track, bar, 1, 1)["notes"][0]["string"] = 2;
}

// Bars (two unless asked) of a band that gives every MIDI channel to a track. Track 1 plays on channel 0 with effect channel 1
// (program 25, bank 2, volume 90, pan 30) and slides legato in bar 1 over a held note; track 2 holds channel 1 with a
// whole note; track 3 plays on channel 3 and keeps channel 2 for its effects (program 40, bank 0, volume 50, pan
// 100); tracks 4-14 each take one of the channels left, as their own and their effect channel. Channel 2 is the only
// one a track keeps for effects alone, so track 1's slide glides there.
inline TestScore channelHungryBand(int bars = 2)
{
    TestScore score(14, bars);
    const auto channels = [&](int track, int own, int effect) {
        score.channel(track)["channel"] = own;
        score.channel(track)["effectChannel"] = effect;
    };
    channels(0, 0, 1);
    channels(1, 1, 1);
    channels(2, 3, 2);
    const int rest[] = {4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    for (int t = 3; t < 14; ++t)
        channels(t, rest[t - 3], rest[t - 3]);
    score.channel(0)["instrument"] = 25;
    score.channel(0)["bank"] = 2;
    score.channel(0)["volume"] = 90;
    score.channel(0)["balance"] = 30;
    score.channel(2)["instrument"] = 40;
    score.channel(2)["bank"] = 0;
    score.channel(2)["volume"] = 50;
    score.channel(2)["balance"] = 100;
    legatoSlideOverAHeldNote(score);
    heldNote(score, 1, 0);
    return score;
}

}
