/*
 * Builds one small song as a 5.00 file, decodes it, and then edits a copy of the result for each
 * table row. Every row states whether needsVersion510 must say yes, and the same answer decides
 * which version text the encoder has to put at the front. The written bytes are then read back
 * against the edited song, so a value lost in the file is caught as well as a wrong version. Two
 * lookup helpers reach the two mix table changes by fixed positions, so they must stay in step
 * with the order in which the builder adds beats.
 */
#include "formats/gp/version_510_fields.h"

#include "formats/gp/read_back.h"
#include "formats/gp/read_score.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using tesk::Json;
using namespace tesk::gp::testing;

// The version text as a GP5 file begins: its length byte, then the 24 characters.
QByteArray header(const char* version)
{
    // The first argument is a count and the second a byte, so this is one byte of value 24, not 24
    // bytes.
    return QByteArray(1, 24) + version;
}

// Starts from the codec's own template so that the item has its other fields too, and sets only
// the value.
Json mixItem(int value)
{
    Json item = tesk::gp::codecTemplate("MixTableItem");
    item["value"] = value;
    return item;
}

// Two tracks of two bars: a volume change on the first beat of the first track and a tempo change of 80 on
// the second beat of voice 2 in the last bar of the second track, written as a version 5.00 file.
QByteArray version500File()
{
    // The version given here makes the encoder start out from 5.00, which the test asserts before
    // it runs any case.
    SongBuilder builder(Json::array({5, 0, 0}));
    builder.bars(2).track("Lead").track("Bass", standardStrings({43, 38, 33, 28}), 2).measures();
    for (int bar = 0; bar < 2; ++bar)
        for (int b = 0; b < 4; ++b)
            builder.addBeat(0, bar, beat(4, {note(1 + b, bar + b)}));
    Json& volume = builder.addBeat(0, 0, beat(4), 1)["effect"]["mixTableChange"];
    volume = tesk::gp::codecTemplate("MixTableChange");
    volume["volume"] = mixItem(90);
    // This beat comes first in its voice so that the tempo change below lands at beat index 1,
    // where tempoChange looks for it.
    builder.addBeat(1, 1, beat(2, {note(4, 0)}), 1);
    Json& tempo = builder.addBeat(1, 1, beat(2, {note(3, 2)}), 1)["effect"]["mixTableChange"];
    tempo = tesk::gp::codecTemplate("MixTableChange");
    tempo["tempo"] = mixItem(80);
    // Cleared by hand: a new change has the flag on, as the last check on the volume change shows,
    // and a hidden tempo alone would already call for 5.10.
    tempo["hideTempo"] = false;
    return tesk::gp::encodeSongBytes(builder.build());
}

// Returns a reference into the song passed in, so edits through it change that song. The indices
// count from 0: second track, second bar, voice 2, second beat.
Json& tempoChange(Json& song)
{
    return song["tracks"][1]["measures"][1]["voices"][1]["beats"][1]["effect"]["mixTableChange"];
}

// The change in the first track and bar, in voice 2. It holds a volume and no tempo, so it serves
// the cases that add an instrument or RSE values.
Json& volumeChange(Json& song)
{
    return song["tracks"][0]["measures"][0]["voices"][1]["beats"][0]["effect"]["mixTableChange"];
}

// A song read from a version 5.00 file, given one value at a time: what a 5.00 file has no place for makes it need
// 5.10, and it is then written as 5.10; what a 5.00 file keeps leaves it 5.00. Either way it reads back as it is.
TEST(Version510Fields, ASongReadFromVersion500NeedsVersion510OnlyForWhatVersion500CannotHold)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        bool needs510;
    } const cases[] = {
        {"nothing changed", [](Json&) {}, false},
        {"the starting tempo hidden", [](Json& s) { s["hideTempo"] = true; }, true},
        {"a tempo change hidden", [](Json& s) { tempoChange(s)["hideTempo"] = true; }, true},
        {"a tempo change shown, kept by 5.00", [](Json& s) { tempoChange(s)["tempo"]["value"] = 96; }, false},
        {"the master volume", [](Json& s) { s["masterEffect"]["volume"] = 100; }, true},
        {"a master equalizer knob", [](Json& s) { s["masterEffect"]["equalizer"]["knobs"][3] = -1.5; }, true},
        {"the master equalizer gain", [](Json& s) { s["masterEffect"]["equalizer"]["gain"] = 0.5; }, true},
        {"the master reverb, kept by 5.00", [](Json& s) { s["masterEffect"]["reverb"] = 4; }, false},
        {"a track's RSE equalizer", [](Json& s) { s["tracks"][1]["rse"]["equalizer"]["knobs"][0] = 2.0; }, true},
        {"a track's RSE effect", [](Json& s) { s["tracks"][0]["rse"]["instrument"]["effect"] = "Steel Guitar"; }, true},
        {"a track's RSE effect category",
         [](Json& s) { s["tracks"][0]["rse"]["instrument"]["effectCategory"] = "Acoustic"; }, true},
        {"a track's RSE sound in two bytes, kept by 5.00",
         [](Json& s) {
             // 32767 and -32768 are the two ends of a signed 16-bit number, put on different
             // tracks so that both limits are tried in one case. The cases below go one step
             // beyond each end.
             s["tracks"][0]["useRSE"] = true;
             s["tracks"][0]["rse"]["instrument"]["instrument"] = 24;
             s["tracks"][0]["rse"]["instrument"]["effectNumber"] = 32767;
             s["tracks"][1]["rse"]["instrument"]["effectNumber"] = -32768;
         },
         false},
        {"a track's RSE effect number above two bytes",
         [](Json& s) { s["tracks"][1]["rse"]["instrument"]["effectNumber"] = 32768; }, true},
        {"a track's RSE effect number below two bytes",
         [](Json& s) { s["tracks"][0]["rse"]["instrument"]["effectNumber"] = -32769; }, true},
        {"a change's RSE effect", [](Json& s) { volumeChange(s)["rse"]["effect"] = "Amp"; }, true},
        {"a change's RSE effect category", [](Json& s) { tempoChange(s)["rse"]["effectCategory"] = "Amps"; }, true},
        {"a change of instrument with its RSE sound, kept by 5.00",
         [](Json& s) {
             Json& change = volumeChange(s);
             change["instrument"] = mixItem(25);
             change["useRSE"] = true;
             for (const char* key : {"instrument", "unknown", "soundBank", "effectNumber"})
                 change["rse"][key] = 3;
         },
         false},
        {"a change of instrument with an RSE effect number beyond two bytes",
         [](Json& s) {
             // 40000 would fit two bytes only if they were unsigned, so this case also pins the
             // signed limit for mix table changes.
             Json& change = volumeChange(s);
             change["instrument"] = mixItem(25);
             change["rse"]["effectNumber"] = 40000;
         },
         true},
    };
    const QByteArray file = version500File();
    // Stops the test here if the starting file is not 5.00, since every false in the table rests
    // on that.
    ASSERT_TRUE(file.startsWith(header("FICHIER RIVARE PRO v5.00")));
    const Json read = tesk::gp::decode(file).at("song");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one edit from deciding the version of the next.
        Json song = read;
        c.edit(song);
        EXPECT_EQ(tesk::gp::needsVersion510(song), c.needs510);
        const QByteArray written = tesk::gp::encodeSongBytes(song);
        EXPECT_TRUE(written.startsWith(header(c.needs510 ? "FICHIER RIVARE PRO v5.10" : "FICHIER RIVARE PRO v5.00")));
        EXPECT_TRUE(tesk::gp::readBack(written, song).same);
    }
    // Compares the bytes themselves, which is stricter than the read-back in the loop.
    EXPECT_EQ(tesk::gp::encodeSongBytes(read), file) << "unchanged, the song is the same 5.00 file";
    Json song = read;
    EXPECT_TRUE(tempoChange(song)["hideTempo"] == false && volumeChange(song)["hideTempo"] == true)
        << "a 5.00 file shows a change's tempo, and a change without one keeps the flag of a new change";
}

}
