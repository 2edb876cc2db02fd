/*
 * Encodes small built songs to GP5 bytes in memory and checks either the refusal text or the
 * result of decoding those bytes again. The refusal cases pair two faults where order matters, so
 * the message that comes out shows which check ran first. The round trip encodes one song under
 * several version tuples and compares the decoded song with the one still held by the builder.
 */
#include "formats/gp/gp5_encoder.h"

#include "formats/gp/read_score.h"
#include "formats/gp/save_normalized_song.h"
#include "formats/gp/save_test_scores.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;

// An empty result means the document was encoded; the bytes themselves are dropped. Only
// exceptions derived from std::exception become text, others escape to the test framework.
std::string encodeRefusal(const Json& document)
{
    try {
        encode(document);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// The cases pin string count and mix change position before string numbers, string numbers before
// pitches, and pitches before the schema check. The order between string count and mix change
// position is left open.
TEST(Gp5Encoder, ChecksRunInOrderAndTheFirstRefusalWins)
{
    const struct {
        const char* name;
        std::function<void(SaveScoreBuilder&)> edit;
        const char* message; // prefix; "" for a successful encode
    } cases[] = {
        {"eight strings before a bad string",
         [](SaveScoreBuilder& b) {
             // The note's string 9 is also out of range, so the expected text shows that the eight
             // tunings are counted first.
             b.tuning(0, {64, 59, 55, 50, 45, 40, 35, 30}).beat(0, 0, 0, {{9, 0}});
         },
         "Track 1 (Rivare): GP5 supports at most seven strings per track."},
        {"mix change between beats before a bad string",
         [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{9, 0}});
             Json change = editing::defaults().at("MixTableChange");
             change["_gpifOffset"] = 0.5;
             b.beatAt(0, 0, 0, 0)["effect"]["mixTableChange"] = change;
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1: a Mix Table change, as written in the file, is heard on beat 1, "
         "inside this beat, and a GP5 file holds a Mix Table change only where a beat starts"},
        {"mix change on its beat",
         [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{1, 0}});
             Json change = editing::defaults().at("MixTableChange");
             change["_gpifOffset"] = 0;
             b.beatAt(0, 0, 0, 0)["effect"]["mixTableChange"] = change;
         },
         ""},
        {"bad string before a bad pitch", [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{1, 99}}).beat(0, 0, 0, {{0, 0}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 2: invalid string 0."},
        {"bad pitch before the model", [](SaveScoreBuilder& b) {
             // Fret 99 and the foreign schema are both refusable; the expected text names the
             // fret.
             b.beat(0, 0, 0, {{1, 99}});
             b.document()["schema"] = "other";
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 1: fret 99"},
        {"schema version 1", [](SaveScoreBuilder& b) { b.document()["schemaVersion"] = 1; }, "Unsupported score model"},
        {"schema version 2.0", [](SaveScoreBuilder& b) { b.document()["schemaVersion"] = 2.0; }, ""},
        {"another schema", [](SaveScoreBuilder& b) { b.document()["schema"] = "tesk.clipboard"; }, "Unsupported score model"},
        {"copyright on one line", [](SaveScoreBuilder& b) { b.song()["pageSetup"]["copyright"] = "One line"; },
         "GP5 copyright needs two lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new builder for each case keeps one edit from leaking into the next.
        SaveScoreBuilder builder;
        c.edit(builder);
        const std::string message = encodeRefusal(builder.build());
        // An empty prefix matches any message, so success needs an exact comparison or a refusal
        // would pass unnoticed.
        if (std::string(c.message).empty())
            EXPECT_EQ(message, "");
        else
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    }
}

TEST(Gp5Encoder, WritesVersion510OrVersion500AndReadsBackAsTheSameSong)
{
    SaveScoreBuilder builder;
    builder.song()["masterEffect"] = editing::defaults().at("RSEMasterEffect");
    builder.bars(3).beat(0, 0, 0, {{1, 3}, {6, 3}}).beat(0, 2, 1, {{3, 0}});
    // The null tuple expects the same header as 5.1.0, which pins the default version.
    for (const auto& [tuple, header] : {std::pair{Json::array({5, 1, 0}), "FICHIER RIVARE PRO v5.10"},
                                        std::pair{Json::array({5, 0, 0}), "FICHIER RIVARE PRO v5.00"},
                                        std::pair{Json(nullptr), "FICHIER RIVARE PRO v5.10"}}) {
        SCOPED_TRACE(header);
        builder.song()["versionTuple"] = tuple;
        const QByteArray bytes = encode(builder.build());
        // The header text starts at the second byte and is 24 characters long in both versions.
        EXPECT_EQ(bytes.mid(1, 24).toStdString(), header);
        const Json decoded = decode(bytes);
        EXPECT_EQ(decoded.at("sourceVersion"), header);
        EXPECT_TRUE(sameNormalizedSong(builder.song(), decoded.at("song")));
    }
}

}
}
