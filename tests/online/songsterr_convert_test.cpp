/*
 * Converts whole songs, given as metadata plus one JSON object a track, and checks the resulting
 * score document. Most cases sit in a table of SongCase entries: one test converts each, compares
 * selected values by JSON pointer, then saves and reopens the document. Further tests cover the
 * songs that convert refuses, values it passes on unchanged, and song files read from the test
 * data folder. TrackBuilder and sBeat supply the input, so a case spells out only what differs
 * from a plain track.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <utility>
#include <vector>

#include "online/songsterr_convert.h"
#include "tests/common/error_text.h"
#include "tests/online/songsterr_fixtures.h"

namespace {

using tesk::Json;
using tesk::testing::sBeat;
using tesk::testing::sNote;
using tesk::testing::songMeta;
using tesk::testing::TrackBuilder;

using Checks = std::vector<std::pair<std::string, Json>>;

// One song and what its document must contain. Each check pairs a JSON pointer from the document
// root with the value expected there, and "(missing)" means that the path must not exist.
struct SongCase {
    std::string name;
    Json meta;
    std::vector<Json> tracks;
    Checks checks;
};

// The member may itself be a path, such as "timeSignature/numerator", because it is appended to
// the pointer as it stands.
std::string header(int bar, const char* member)
{
    return "/song/measureHeaders/" + std::to_string(bar) + "/" + member;
}

std::string track(int index, const char* member)
{
    return "/song/tracks/" + std::to_string(index) + "/" + member;
}

// The notes all lie on the first string with frets 0, 1, 2 and so on. With a count of 4 the beats
// fill a 4/4 bar, and with fewer they leave it short.
Json quarters(int count)
{
    Json beats = Json::array();
    for (int i = 0; i < count; ++i)
        beats.push_back(sBeat(4, {sNote(0, i)}));
    return beats;
}

std::vector<SongCase> songCases()
{
    std::vector<SongCase> cases;
    // Time runs in ticks, 960 to a quarter, and the first bar starts at 960 instead of 0. A 4/4
    // bar lasts 3840, so the second starts at 4800 and its third beat 1920 later.
    cases.push_back({"song fields", songMeta("AC/DC", "Back In Black"), {TrackBuilder().plainBars(2).build()},
                     {{"/song/title", "Back In Black"}, {"/song/artist", "AC/DC"}, {"/song/tab", ""},
                      {"/song/notice", Json::array()}, {"/song/tempo", 120}, {header(0, "start"), 960},
                      {header(1, "start"), 4800}, {header(1, "number"), 2}, {track(0, "measures/1/headerIndex"), 1},
                      {track(0, "measures/1/voices/0/beats/2/start"), 4800 + 1920}}});
    // A title of 300 characters is cut to 255, and an absent artist becomes an empty string, not
    // null.
    cases.push_back({"long title", Json{{"title", std::string(300, 't')}}, {TrackBuilder().plainBars(1).build()},
                     {{"/song/title", std::string(255, 't')}, {"/song/artist", ""}}});
    // The longest track sets the number of bars, five here. Bars 4 and 5 of the shorter track get
    // one whole-note beat of status 0 in the first voice and no beats in the second.
    cases.push_back({"short tracks are filled with whole empty bars", songMeta(),
                     {TrackBuilder().plainBars(3).build(), TrackBuilder().plainBars(5).build()},
                     {{"/song/measureHeaders/4/$type", "MeasureHeader"}, {"/song/measureHeaders/5", "(missing)"},
                      {track(0, "measures/3/voices/0/beats/0/duration/value"), 1},
                      {track(0, "measures/3/voices/0/beats/0/status/value"), 0},
                      {track(0, "measures/4/voices/0/beats/1"), "(missing)"},
                      {track(0, "measures/4/voices/1/beats"), Json::array()}}});
    // The first bar is marked 4/4 but holds one quarter, so with anacrusis set it is written as
    // 1/4 and the second bar starts 960 ticks after the first. The shortening does not carry on:
    // the second bar is 4/4 again.
    cases.push_back({"pickup of a quarter", songMeta(),
                     {TrackBuilder().set("anacrusis", true).bar(quarters(1), {{"signature", {4, 4}}}).bar(quarters(1)).build()},
                     {{header(0, "timeSignature/numerator"), 1}, {header(0, "timeSignature/denominator/value"), 4},
                      {header(1, "timeSignature/numerator"), 4}, {header(1, "timeSignature/denominator/value"), 4},
                      {header(1, "start"), 960 + 960}}});
    // Later bars must inherit the written 3/4, not the shortened 1/4. The third bar's start adds
    // up the pickup of 960 and a full 3/4 bar of 2880. The dotted half in the second bar fills
    // those same three quarters.
    cases.push_back({"the bars after a pickup take the song's signature", songMeta(),
                     {TrackBuilder().set("anacrusis", true).bar(quarters(1), {{"signature", {3, 4}}})
                          .bar(Json::array({sBeat(2, {sNote(0, 0)}, {{"dots", 1}})})).bar(quarters(3)).build()},
                     {{header(0, "timeSignature/numerator"), 1}, {header(1, "timeSignature/numerator"), 3},
                      {header(2, "timeSignature/numerator"), 3}, {header(2, "start"), 960 + 960 + 2880}}});
    // The source counts playings and the model counts repetitions, so repeat 3 becomes 2. A repeat
    // end without a count gives 1, and a bar without a repeat end gives -1. The last bar's end is
    // marked only on the second track, so signs must be gathered from all tracks.
    cases.push_back({"repeat signs", songMeta(),
                     {TrackBuilder().bar(quarters(4), {{"repeatStart", true}}).bar(quarters(4), {{"repeatEnd", true}, {"repeat", 3}})
                          .bar(quarters(4), {{"repeatStart", true}, {"repeatEnd", true}}).bar(quarters(4)).build(),
                      TrackBuilder().bar(quarters(4)).bar(quarters(4)).bar(quarters(4)).bar(quarters(4), {{"repeatEnd", true}, {"repeat", 2}}).build()},
                     {{header(0, "isRepeatOpen"), true}, {header(0, "repeatClose"), -1},
                      {header(1, "isRepeatOpen"), false}, {header(1, "repeatClose"), 2},
                      {header(2, "isRepeatOpen"), true}, {header(2, "repeatClose"), 1},
                      {header(3, "isRepeatOpen"), false}, {header(3, "repeatClose"), 1}}});
    // Three eighths are 1440 ticks, which is no whole number of quarters, so the signature moves
    // to eighths: 3/8.
    cases.push_back({"pickup of three eighths", songMeta(),
                     {TrackBuilder().set("anacrusis", true)
                          .bar(Json::array({sBeat(8, {sNote(0, 0)}), sBeat(8, {sNote(0, 0)}), sBeat(8, {sNote(0, 0)})}),
                               {{"signature", {4, 4}}})
                          .build()},
                     {{header(0, "timeSignature/numerator"), 3}, {header(0, "timeSignature/denominator/value"), 8}}});
    // Json(5, beat) makes an array of five copies. Five 128th notes last 150 ticks, and the bar
    // falls back to the 4/4 it had before.
    cases.push_back({"pickup that no signature writes", songMeta(),
                     {TrackBuilder().set("anacrusis", true).bar(Json(5, sBeat(128, {sNote(0, 0)}))).build()},
                     {{header(0, "timeSignature/numerator"), 4}, {header(0, "timeSignature/denominator/value"), 4}}});
    // The flag on either track applies to the song, and the longest content of the first bar gives
    // its length: two quarters on the first track against one on the second make 2/4.
    cases.push_back({"anacrusis on a later track counts", songMeta(),
                     {TrackBuilder().bar(quarters(2)).build(), TrackBuilder().set("anacrusis", true).bar(quarters(1)).build()},
                     {{header(0, "timeSignature/numerator"), 2}, {header(0, "timeSignature/denominator/value"), 4}}});
    // The same short bar as a pickup, but without the flag: its length alone does not change the
    // signature.
    cases.push_back({"short first bar without anacrusis", songMeta(), {TrackBuilder().bar(quarters(1)).build()},
                     {{header(0, "timeSignature/numerator"), 4}}});
    // Duration and tuplet are the largest 32-bit signed integer, with 15 dots on top. Working out
    // the bar's length from them must neither fail nor produce a made-up signature.
    cases.push_back({"pickup of an absurd length keeps its signature", songMeta(),
                     {TrackBuilder().set("anacrusis", true)
                          .bar(Json::array({sBeat(2147483647, {}, {{"dots", 15}, {"tuplet", 2147483647}})}))
                          .build()},
                     {{header(0, "timeSignature/numerator"), 4}}});
    // The first track has no signatures, so each bar looks to the next track. Bar 2 has none on
    // either track and keeps 3/4. The last bar shows that a denominator which is no power of two
    // is accepted.
    cases.push_back({"signature from the next track, then carried", songMeta(),
                     {TrackBuilder().plainBars(3).build(),
                      TrackBuilder().bar(quarters(3), {{"signature", {3, 4}}}).bar(quarters(3)).bar(quarters(3), {{"signature", {3, 3}}}).build()},
                     {{header(0, "timeSignature/numerator"), 3}, {header(1, "timeSignature/numerator"), 3},
                      {header(2, "timeSignature/denominator/value"), 3}}});
    // For each bar the first track with usable text wins. A marker object without text and one of
    // blanks only are passed over in favour of the second track. A marker may be a plain string or
    // an object with text. Surrounding spaces are trimmed and the long dash becomes a hyphen.
    cases.push_back({"markers", songMeta(),
                     {TrackBuilder().bar(quarters(4), {{"marker", {{"colour", "red"}}}}).bar(quarters(4), {{"marker", "  Verse  "}})
                          .bar(quarters(4), {{"marker", "   "}}).build(),
                      TrackBuilder().bar(quarters(4), {{"marker", {{"text", "Intro"}}}}).bar(quarters(4))
                          .bar(quarters(4), {{"marker", {{"text", "Solo\u2014fast"}}}}).build()},
                     {{header(0, "marker/title"), "Intro"}, {header(0, "marker/$type"), "Marker"},
                      {header(0, "marker/color/r"), 255}, {header(1, "marker/title"), "Verse"},
                      {header(2, "marker/title"), "Solo-fast"}}});
    // Out-of-range numbers are pulled to the nearest limit: frets 0 becomes 1 and 150 becomes 99,
    // instrument -5 becomes 0 and 300 becomes 127. Balance runs from -1 to 1 with 0 in the middle,
    // giving 0, 64 and 120. Volume 0.5 gives 64 and 1.0 gives 120. A track without a name takes
    // its instrument text, trimmed.
    cases.push_back({"track properties", songMeta(),
                     {TrackBuilder().plainBars(1).set("frets", 0).set("capo", 5).set("volume", 0.5).set("balance", 0).build(),
                      TrackBuilder().set("frets", 150).set("volume", 1.0).set("balance", -1).set("instrumentId", -5).build(),
                      TrackBuilder().set("balance", 1).set("instrumentId", 300).erase("name").set("instrument", "  Bass  ").build()},
                     {{track(0, "number"), 1}, {track(0, "name"), "Guitar"}, {track(0, "fretCount"), 1},
                      {track(0, "offset"), 5}, {track(0, "channel/volume"), 64}, {track(0, "channel/balance"), 64},
                      {track(0, "channel/instrument"), 25}, {track(0, "clefTranspose"), 0},
                      {track(0, "clefTransposeSecondary"), 0}, {track(1, "fretCount"), 99},
                      {track(1, "channel/volume"), 120}, {track(1, "channel/balance"), 0},
                      {track(1, "channel/instrument"), 0}, {track(2, "channel/volume"), 104},
                      {track(2, "channel/balance"), 120}, {track(2, "channel/instrument"), 127},
                      {track(2, "name"), "Bass"}, {track(2, "number"), 3}, {track(2, "isPercussionTrack"), false}}});
    // Names are cut to 40 characters. When neither name nor instrument text is usable, the
    // instrument number picks the name: instrument 33 gives the bass, and no number at all gives
    // the nylon guitar. A name of blanks counts as none, so the drum track becomes "Drums".
    // Numbers without a known name are shown counting from 1, which turns 200 into "Program 201".
    cases.push_back({"track names", songMeta(),
                     {TrackBuilder().plainBars(1).set("name", std::string(50, 'n')).build(),
                      TrackBuilder().erase("name").set("instrumentId", 33).build(),
                      TrackBuilder().erase("name").erase("instrumentId").build(),
                      TrackBuilder().set("name", "   ").set("instrumentId", 1024).build(),
                      TrackBuilder().erase("name").set("instrumentId", 200).build()},
                     {{track(0, "name"), std::string(40, 'n')}, {track(1, "name"), "Electric Bass (finger)"},
                      {track(2, "name"), "Acoustic Guitar (nylon)"}, {track(3, "name"), "Drums"},
                      {track(4, "name"), "Program 201"}}});
    // Instrument 1024 marks a drum track, which goes to channel 9 with instrument 0. Its string
    // count is held between 6 and 7, so 9 becomes 7 and 5 becomes 6, all tuned to 0. Both drum
    // notes name string 5 but are spread over separate strings, so the second lands on 2. The
    // melodic track after it still gets channel 0.
    cases.push_back({"drum track", songMeta(),
                     {TrackBuilder().set("instrumentId", 1024).set("strings", 9).bar(Json::array({sBeat(4, {sNote(5, 38), sNote(5, 42)})})).build(),
                      TrackBuilder().build(), TrackBuilder().set("instrumentId", 1024).set("strings", 5).build()},
                     {{track(0, "isPercussionTrack"), true}, {track(0, "channel/instrument"), 0},
                      {track(0, "channel/channel"), 9}, {track(0, "channel/effectChannel"), 9}, {track(0, "port"), 1},
                      {track(0, "strings/6/value"), 0}, {track(0, "strings/7"), "(missing)"},
                      {track(0, "measures/0/voices/0/beats/0/notes/1/string"), 2},
                      {track(0, "measures/0/voices/0/beats/0/notes/1/value"), 42},
                      {track(1, "channel/channel"), 0}, {track(2, "strings/5/value"), 0}, {track(2, "strings/6"), "(missing)"}}});
    // Eight tuning values are cut to seven strings. A tuning value must be an integer, so 64.0
    // becomes 0 while its neighbour 59 is kept. With an empty tuning, the string count decides how
    // many strings of value 0 there are, and a count of 0 still gives one. The track without a
    // tuning ends up with six.
    cases.push_back({"strings", songMeta(),
                     {TrackBuilder().plainBars(1).set("tuning", {64, 59, 55, 50, 45, 40, 35, 30}).build(),
                      TrackBuilder().set("tuning", {64.0, 59}).build(),
                      TrackBuilder().set("tuning", Json::array()).set("strings", 4).build(),
                      TrackBuilder().set("tuning", Json::array()).set("strings", 0).build(),
                      TrackBuilder().erase("tuning").build()},
                     {{track(0, "strings/6/value"), 35}, {track(0, "strings/7"), "(missing)"},
                      {track(0, "strings/0/$type"), "RivareString"}, {track(0, "strings/6/number"), 7},
                      {track(1, "strings/0/value"), 0}, {track(1, "strings/1/value"), 59}, {track(1, "strings/2"), "(missing)"},
                      {track(2, "strings/3/value"), 0}, {track(2, "strings/4"), "(missing)"},
                      {track(3, "strings/0/value"), 0}, {track(3, "strings/1"), "(missing)"},
                      {track(4, "strings/5/value"), 0}, {track(4, "strings/6"), "(missing)"}}});
    // The model bar has two voices. The check on string 4 shows that the second one is converted
    // too, with source string 3 counted from 1.
    cases.push_back({"two voices, the third ignored", songMeta(),
                     {TrackBuilder().set("measures", Json::array({Json{{"voices", Json::array({
                          Json{{"beats", quarters(4)}}, Json{{"beats", Json::array({sBeat(1, {sNote(3, 2)})})}},
                          Json{{"beats", quarters(2)}}})}}})).build()},
                     {{track(0, "measures/0/voices/1/beats/0/notes/0/string"), 4},
                      {track(0, "measures/0/voices/2"), "(missing)"}}});
    // The tempo at the very start becomes the song's tempo and is not repeated as a mark on the
    // first beat. A position is a part of the bar, as a number or a fraction: 0.5 is the third
    // quarter and [3, 4] the fourth. Without "visible" the mark is hidden. The entry for measure 3
    // lies past the last bar, "x" is no object, and the second track's tempos do not alter the 90.
    cases.push_back({"song tempo and later tempos", songMeta(),
                     {TrackBuilder().plainBars(3).set("automations", Json::parse(R"({"tempo": [
                          {"measure": 0, "position": 0, "bpm": 90},
                          {"measure": 1, "position": 0.5, "bpm": 140, "visible": true},
                          {"measure": 2, "position": [3, 4], "bpm": 60},
                          {"measure": 3, "position": 0, "bpm": 70}, "x", {"position": 0, "bpm": 80}]})")).build(),
                      TrackBuilder().plainBars(3).set("automations", Json::parse(R"({"tempo": [{"measure": 0, "bpm": 200},
                          {"measure": 0, "position": 0, "bpm": 50}]})")).build()},
                     {{"/song/tempo", 90}, {track(0, "measures/1/voices/0/beats/2/effect/mixTableChange/tempo/value"), 140},
                      {track(0, "measures/1/voices/0/beats/2/effect/mixTableChange/hideTempo"), false},
                      {track(0, "measures/2/voices/0/beats/3/effect/mixTableChange/tempo/value"), 60},
                      {track(0, "measures/2/voices/0/beats/3/effect/mixTableChange/hideTempo"), true},
                      {track(0, "measures/0/voices/0/beats/0/effect/mixTableChange"), nullptr},
                      {track(1, "measures/0/voices/0/beats/0/effect/mixTableChange"), nullptr}}});
    // An opening tempo entry that gives no bpm leaves the default of 120.
    cases.push_back({"first tempo without bpm", songMeta(),
                     {TrackBuilder().plainBars(1).set("automations", Json::parse(R"({"tempo": [{"measure": 0}]})")).build()},
                     {{"/song/tempo", 120}}});
    // Positions come in two forms: 1920 is in ticks and lands on the third quarter, 0.25 is a part
    // of the bar and lands on the second. The soundId indexes the sounds list: "x" falls back to
    // instrument 24, and 500 is limited to 127. Sound 3 is past the end of the list, so it does
    // not replace the 127 already on the first beat, and measure 2 is past the last bar.
    cases.push_back({"instrument changes", songMeta(),
                     {TrackBuilder().plainBars(2).set("sounds", Json::parse(R"([{"instrumentId": 30}, "x", {"instrumentId": 500}])"))
                          .set("trackAutomations", Json::parse(R"({"trackSoundAutomations": [
                              {"measure": 1, "soundId": 0, "position": 1920},
                              {"measure": 0, "soundId": 1, "position": 0.25},
                              {"measure": 0, "soundId": 2, "position": 0},
                              {"measure": 2, "soundId": 0, "position": 0},
                              {"measure": 0, "soundId": 3, "position": 0}]})")).build()},
                     {{track(0, "measures/1/voices/0/beats/2/effect/mixTableChange/instrument/value"), 30},
                      {track(0, "measures/1/voices/0/beats/2/effect/mixTableChange/instrument/$type"), "MixTableItem"},
                      {track(0, "measures/1/voices/0/beats/2/effect/mixTableChange/wah/$type"), "WahEffect"},
                      {track(0, "measures/0/voices/0/beats/1/effect/mixTableChange/instrument/value"), 24},
                      {track(0, "measures/0/voices/0/beats/0/effect/mixTableChange/instrument/value"), 127}}});

    std::vector<Json> many;
    for (int i = 0; i < 60; ++i)
        many.push_back(TrackBuilder().plainBars(1).build());
    // The drum track sits among the melodic ones, which shows that it takes no melodic channel and
    // does not disturb the numbering after it.
    many.insert(many.begin() + 3, TrackBuilder().set("instrumentId", 1024).plainBars(1).build());
    // A port has 16 channels, and the tenth is left out for melodic tracks, so it holds 15 of
    // them. Track 10 is the tenth melodic one and skips from 8 to channel 10. Track 16 opens port
    // 2 at channel 16, and track 25 skips 25 for 26. The sixtieth melodic track gets 63, the last
    // channel of port 4.
    cases.push_back({"sixty melodic tracks on four ports", songMeta(), many,
                     {{track(3, "channel/channel"), 9}, {track(3, "port"), 1}, {track(10, "channel/channel"), 10},
                      {track(15, "channel/channel"), 15}, {track(15, "port"), 1}, {track(16, "channel/channel"), 16},
                      {track(16, "port"), 2}, {track(25, "channel/channel"), 26}, {track(60, "channel/channel"), 63},
                      {track(60, "channel/effectChannel"), 63}, {track(60, "port"), 4}}});
    return cases;
}

TEST(SongsterrConvert, SongsBecomeScoreDocumentsThatSaveAndReopen)
{
    for (const SongCase& c : songCases()) {
        Json document;
        // An exception is reported under the case's name and the loop goes on, so one broken
        // conversion does not hide the results of the others.
        try {
            document = songsterrNative::convert(c.meta, c.tracks);
        } catch (const std::exception& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
            continue;
        }
        EXPECT_EQ(document["schema"], "tesk.score") << c.name;
        // The fallback lets a check demand that a path be absent, by expecting "(missing)", and
        // turns an unexpected gap into an ordinary mismatch.
        for (const auto& [pointer, value] : c.checks)
            EXPECT_EQ(document.value(Json::json_pointer(pointer), Json("(missing)")), value) << c.name << " " << pointer;
        tesk::testing::expectSavesAndReopens(document, c.name);
    }
}

TEST(SongsterrConvert, RefusalsInTheOrderTheyAreMet)
{
    std::vector<Json> tooLong{TrackBuilder().build()};
    // The bars are empty objects, because the count alone must lead to the refusal. 10001 is one
    // more than the 10000 used in the timeline case below.
    tooLong[0]["measures"] = Json::array();
    for (int i = 0; i < 10001; ++i)
        tooLong[0]["measures"].push_back(Json::object());
    // Every port offers 15 melodic channels, so the 61st track has none left. The drum track at
    // the end does not count towards that number.
    std::vector<Json> tooManyMelodic(61, TrackBuilder().plainBars(1).build());
    tooManyMelodic.push_back(TrackBuilder().set("instrumentId", 1024).plainBars(1).build());
    struct Case {
        const char* name;
        std::vector<Json> tracks;
        std::string message;
    };
    // Entries that are no objects are treated like no tracks at all. "No measures" also covers a
    // track whose measures are a string: it counts as having none.
    const Case cases[] = {
        {"no tracks", {}, "This song has no downloadable notation."},
        {"no track objects", {Json(1), Json("x")}, "This song has no downloadable notation."},
        {"no measures", {TrackBuilder().build(), TrackBuilder().set("measures", "none").build()}, "Invalid Songsterr measure count."},
        {"10001 bars", tooLong, "Invalid Songsterr measure count."},
        {"numerator 0", {TrackBuilder().bar(quarters(1), {{"signature", {0, 4}}}).build()}, "Invalid time signature."},
        {"denominator 65", {TrackBuilder().plainBars(1).bar(quarters(1), {{"signature", {4, 65}}}).build()},
         "Invalid time signature."},
        {"a 61st melodic track", tooManyMelodic,
         "This Songsterr song needs more than 60 melodic MIDI channels (four ports)."},
        {"64 whole notes a bar for 10000 bars",
         {[] {
             // The first bar's 64/1 signature carries on through the empty bars. Each lasts 64
             // times 3840, or 245760 ticks, and 10000 of them come to 2457600000, which is more
             // than a signed 32-bit integer holds. The refusal is therefore about length, not
             // about the number of bars.
             TrackBuilder builder;
             builder.bar(quarters(1), {{"signature", {64, 1}}});
             for (int i = 1; i < 10000; ++i)
                 builder.bar(Json::array());
             return builder.build();
         }()},
         "Score timeline exceeds its supported length."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { songsterrNative::convert(songMeta(), c.tracks); }), c.message) << c.name;
    // A signature given as text fails in the JSON library and not in a check of the converter's
    // own. Only part of the message is compared, since the library puts its own error code in
    // front.
    const std::string typeError = errorOf(
        [] { songsterrNative::convert(songMeta(), {TrackBuilder().bar(quarters(1), {{"signature", {"4", 4}}}).build()}); });
    EXPECT_NE(typeError.find("type must be number"), std::string::npos) << typeError;
}

TEST(SongsterrConvert, ValuesTheScoreRefusesAreWrittenAsGiven)
{
    // Unlike frets or instrument numbers, the capo and integer tuning values are not limited here,
    // so 40 and 200 reach the document unchanged.
    const Json document = songsterrNative::convert(songMeta(), {TrackBuilder().set("capo", 40).set("tuning", {200, 59}).plainBars(1).build()});
    EXPECT_EQ(document["song"]["tracks"][0]["offset"], 40);
    EXPECT_EQ(document["song"]["tracks"][0]["strings"][0]["value"], 200);
}

}

namespace {

TEST(SongsterrConvert, HandWrittenSongsConvertSaveAndReopen)
{
    const QDir folder(QStringLiteral(TESK_TEST_DATA "/songsterr"));
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Without this check, an empty or wrong folder would let the test pass having converted
    // nothing.
    ASSERT_FALSE(files.isEmpty()) << folder.path().toStdString();
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        const Json song = Json::parse(bytes.constData(), bytes.constData() + bytes.size());
        // Each file is one array with the metadata first and the tracks after it.
        const std::vector<Json> tracks(song.begin() + 1, song.end());
        Json document;
        // The assertion ends the test at the first file that fails, because the checks below need
        // a converted document.
        ASSERT_NO_THROW(document = songsterrNative::convert(song[0], tracks)) << name.toStdString();
        EXPECT_EQ(document["song"]["tracks"].size(), tracks.size());
        tesk::testing::expectSavesAndReopens(document, name.toStdString());
    }
}

}
