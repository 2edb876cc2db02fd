// Written ".gp5" files against real ones, through a separate walk of the version 5 layout: every record
// form our writer can emit is one that the real version 5 files of the corpus contain.
#include "formats/gp/gp5_encoder.h"
#include "formats/gp/read_score.h"
#include "instruments/chord_definition.h"
#include "tests/formats/gp/real_gp5_forms.h"
#include "tests/formats/gp/save_test_scores.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tesk::gp {
namespace {

using structure::Gp5Forms;
using structure::realGp5Forms;
using structure::walkGp5;
using testing::SaveScoreBuilder;
using testing::standardTuning;

std::string failureLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(Gp5Structure, EveryRealVersionFiveFileIsWalkedToItsEnd)
{
    const auto& real = realGp5Forms();
    ASSERT_GE(real.files, 1) << "no version 5 files under " << corpusFolder().toStdString()
                             << "/gp5; set TESK_CORPUS to the corpus folder";
    EXPECT_TRUE(real.failures.empty()) << failureLines(real.failures);
    EXPECT_EQ(real.forms.counts.count("bytes after the last bar"), 0u);
}

// What the writer's rules rest on: real files hold chords only in the version 5 layout, never a voice
// without beats, and an empty voice as one beat whose status byte says it is empty.
TEST(Gp5Structure, RealFilesHoldChordsInTheNewLayoutAndNoVoiceWithoutBeats)
{
    const Gp5Forms& real = realGp5Forms().forms;
    ASSERT_GE(realGp5Forms().files, 1) << "no version 5 corpus";
    EXPECT_GT(real.counts.count("chord in the version 5 layout"), 0u);
    EXPECT_EQ(real.counts.count("chord in the old layout"), 0u);
    EXPECT_EQ(real.counts.count("first voice holding no beats"), 0u);
    EXPECT_EQ(real.counts.count("second voice holding no beats"), 0u);
    EXPECT_GT(real.counts.count("beat status byte 0"), 0u);
    EXPECT_EQ(real.counts.count("empty beat beside other beats"), 0u);
    ASSERT_TRUE(real.records.count("empty voice"));
    // Count 1, flags 0x40, status 0 (empty), a quarter, no strings, no display flags.
    EXPECT_TRUE(real.records.at("empty voice").count(QByteArray::fromHex("01000000 40 00 00 00 0000")));
}

Json chordOfVersionThree(bool newLayout)
{
    Json chord = editing::defaults().at("Chord");
    chord["newFormat"] = newLayout;
    chord["name"] = "E";
    chord["firstFret"] = 1;
    chord["strings"] = {0, 0, 1, 2, 2, 0};
    if (newLayout) {
        chord["sharp"] = true;
        chord["root"] = Json{{"$type", "PitchClass"}, {"just", 4}, {"accidental", 0}, {"value", 4}, {"intonation", "sharp"}};
        chord["bass"] = chord["root"];
        chord["type"] = editing::makeEnum("ChordType", 0);
        chord["extension"] = editing::makeEnum("ChordExtension", 0);
        for (const char* key : {"tonality", "fifth", "ninth", "eleventh"})
            chord[key] = editing::makeEnum("ChordAlteration", 0);
        chord["add"] = false;
        chord["omissions"] = Json::array({false, false, false, false, false, false, false});
        chord["barres"] = Json::array({Json{{"$type", "Barre"}, {"fret", 1}, {"start", 1}, {"end", 3}}});
    }
    return chord;
}

struct WrittenCase {
    const char* name;
    std::function<void(SaveScoreBuilder&)> build;
};

TEST(Gp5Structure, EveryFormTheWriterEmitsIsOneRealFilesContain)
{
    ASSERT_GE(realGp5Forms().files, 1) << "no version 5 corpus";
    const auto withChord = [](Json chord) {
        return [chord](SaveScoreBuilder& score) {
            score.beat(0, 0, 0, {{1, 0}, {2, 0}});
            score.beatAt(0, 0, 0, 0)["effect"]["chord"] = chord;
        };
    };
    const WrittenCase cases[] = {
        {"blank bars, both voices empty", [](SaveScoreBuilder&) {}},
        {"first voice played, second voice empty", [](SaveScoreBuilder& score) {
             score.beat(0, 0, 0, {{1, 3}}).beat(0, 0, 0, {}).beat(0, 1, 0, {{2, 5}, {3, 5}});
         }},
        {"second voice played, first voice empty", [](SaveScoreBuilder& score) { score.beat(0, 1, 1, {{6, 0}}); }},
        {"chord diagram of a version 3 file in the old layout", withChord(chordOfVersionThree(false))},
        {"chord diagram of a version 3 file in the new layout", withChord(chordOfVersionThree(true))},
        {"chord diagram made by the chord tools", withChord(chords::blankChord(6))},
        {"triplet", [](SaveScoreBuilder& score) {
             score.beat(0, 0, 0, {{1, 1}});
             score.beatAt(0, 0, 0, 0)["duration"]["tuplet"] = Json{{"$type", "Tuplet"}, {"enters", 3}, {"times", 2}};
         }},
    };
    for (const WrittenCase& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScoreBuilder score;
        score.track("Guitar", standardTuning).bars(2);
        c.build(score);
        const Gp5Forms written = walkGp5(encode(score.build()));
        EXPECT_EQ(structure::formsUnlikeRealFiles(written), "");
    }
}

// The same records, compared with their real counterparts byte for byte where the layout leaves no
// freedom: an empty voice is the very record real files hold, a chord is as long as real ones.
TEST(Gp5Structure, EmptyVoicesAndChordsAreWrittenAsRealFilesWriteThem)
{
    ASSERT_GE(realGp5Forms().files, 1) << "no version 5 corpus";
    SaveScoreBuilder score;
    score.track("Guitar", standardTuning).bars(1).beat(0, 0, 0, {{1, 0}});
    score.beatAt(0, 0, 0, 0)["effect"]["chord"] = chordOfVersionThree(false);
    const Gp5Forms written = walkGp5(encode(score.build()));
    ASSERT_TRUE(written.records.count("empty voice"));
    for (const QByteArray& record : written.records.at("empty voice"))
        EXPECT_TRUE(realGp5Forms().forms.records.at("empty voice").count(record)) << record.toHex(' ').toStdString();
    ASSERT_EQ(written.records.at("chord").size(), 1u);
    const QByteArray chord = *written.records.at("chord").begin();
    bool sameLength = false;
    for (const QByteArray& real : realGp5Forms().forms.records.at("chord"))
        sameLength = sameLength || real.size() == chord.size();
    EXPECT_TRUE(sameLength) << chord.size() << " bytes";
    EXPECT_EQ(chord.at(0), 1) << "the new layout";
}

TEST(Gp5Structure, TheWalkerSeesTheFormsItIsMeantToTellApart)
{
    // Hand-made bytes of a bar's voice, so that a walker that misread them would not pass unnoticed:
    // the real corpus holds none of these forms.
    SaveScoreBuilder score;
    score.beat(0, 0, 0, {{1, 0}});
    ASSERT_EQ(score.song()["tracks"].size(), 1u);
    ASSERT_EQ(score.song()["measureHeaders"].size(), 1u);
    const QByteArray bytes = encode(score.build());
    const Gp5Forms forms = walkGp5(bytes);
    EXPECT_EQ(forms.counts.at("first voice holding one beat"), 1);
    EXPECT_EQ(forms.counts.at("second voice holding one beat"), 1);
    EXPECT_EQ(forms.counts.count("chord in the old layout"), 0u);
    // A voice count of 0 in place of the second voice's empty beat: the voice record is the last one
    // before the final line-break byte.
    const QByteArray emptyBeat = QByteArray::fromHex("01000000400000000000");
    QByteArray zeroCount = bytes;
    const qsizetype at = zeroCount.lastIndexOf(emptyBeat);
    ASSERT_GT(at, 0);
    zeroCount.replace(at, emptyBeat.size(), QByteArray::fromHex("00000000"));
    EXPECT_EQ(walkGp5(zeroCount).counts.at("second voice holding no beats"), 1);
    EXPECT_THROW(walkGp5(bytes.left(bytes.size() - 3)), std::runtime_error);
}

}
}
