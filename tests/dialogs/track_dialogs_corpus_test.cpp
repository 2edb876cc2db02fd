// Every real-world score's tracks take the track dialogs: accepted untouched, the track properties and the
// instrument dialogs change nothing but what they write on purpose (the display options they show, written where
// they were missing, "extendRhythmic" only with "showRhythm", "forceChannels" off, the two auto options).
#include "dialogs/track/instrument_dialog.h"
#include "dialogs/track/track_properties_dialog.h"
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>

namespace {

using tesk::Json;

// Opens the two track dialogs on the tracks of each corpus score, accepts them untouched and
// compares the result with an expectation computed from the same track. Flags are read through
// corpusFlag, which takes the fallback when a key is absent or not a boolean. The expected writes
// of the properties dialog are rebuilt in propertiesNormalised, those of the instrument dialog
// inside the test. Both must be kept in step with the dialogs, as any further write shows up as a
// difference.
bool corpusFlag(const Json& object, const char* key, bool fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

// What accepting the track properties untouched is meant to write.
Json propertiesNormalised(const Json& track)
{
    Json expected = track;
    Json& settings = expected["settings"];
    settings["forceChannels"] = false;
    const bool percussion = corpusFlag(track, "isPercussionTrack", false);
    // Percussion tracks offer just these two options; the remaining keys apply to other tracks
    // only.
    std::vector<const char*> keys = {"notation", "tablature"};
    if (!percussion)
        keys.insert(keys.end(), {"is12StringedRivareTrack", "isBanjoTrack", "indicateTuning", "showRhythm",
                                 "extendRhythmic", "forceHorizontal", "diagramList", "diagramsInScore",
                                 "diagramsAreBelow"});
    for (const char* key : keys) {
        // A missing notation or tablature counts as shown; the other options count as off.
        const bool fallback = std::string_view(key) == "notation" || std::string_view(key) == "tablature";
        // An option stored on the track itself is rewritten there; otherwise it goes into the
        // settings, even if it was missing.
        if (track.contains(key))
            expected[key] = corpusFlag(track, key, false);
        else
            settings[key] = corpusFlag(track["settings"], key, fallback);
    }
    if (percussion)
        return expected;
    // The banjo string exists only on five strings.
    if (track["strings"].size() != 5) {
        if (track.contains("isBanjoTrack"))
            expected["isBanjoTrack"] = false;
        else
            settings["isBanjoTrack"] = false;
    }
    // Has to follow the loop, which fills in both settings. With showRhythm false, a stored
    // extendRhythmic of true becomes false.
    settings["extendRhythmic"] = corpusFlag(settings, "showRhythm", false) && corpusFlag(settings, "extendRhythmic", false);
    // A missing count becomes 24, and one out of range is clamped: 0 gives 1 and 120 gives 99.
    expected["fretCount"] = std::clamp(track.value("fretCount", 24), 1, 99);
    expected["offset"] = std::clamp(track.value("offset", 0), 0, 36);
    return expected;
}

// The parameter is a score's path relative to the corpus folder.
class TrackDialogsCorpus : public ::testing::TestWithParam<std::string> {};

// Without this check an absent corpus would leave the parameterised test with nothing to run and
// nothing to fail.
TEST(TrackDialogsCorpus, TheCorpusIsThere)
{
    EXPECT_GE(corpusScoreFiles().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString()
                                              << "; set TESK_CORPUS";
}

TEST_P(TrackDialogsCorpus, UntouchedTrackDialogsWriteOnlyWhatTheyMeanTo)
{
    const QString path = corpusFolder() + QLatin1Char('/') + QString::fromStdString(GetParam());
    Json document;
    try {
        document = tesk::gp::readFile(path);
    } catch (const std::exception& error) {
        // A score the reader refuses ends its test without a failure, since there are no tracks to
        // try.
        std::cout << "refused: " << error.what() << '\n';
        return;
    }
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("TeskRivare.ini"));
    const Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json& track = tracks[t];
        SCOPED_TRACE("track " + std::to_string(t + 1));
        tesk::AddTrackPropertiesDialog properties(track, nullptr, settings, false, {});
        properties.accept();
        // A null result means accept() was refused; the instrument dialog is then skipped for this
        // track.
        if (properties.result.is_null()) {
            // Only a name the .gp5 save cannot hold is refused, and the dialog says so.
            EXPECT_TRUE(properties.problemLabel->text().contains(QStringLiteral("track name")))
                << properties.problemLabel->text().toStdString();
            continue;
        }
        const Json expected = propertiesNormalised(track);
        // On failure the message is a JSON patch from the expected track to the actual one.
        EXPECT_EQ(properties.result, expected) << Json::diff(expected, properties.result).dump();

        tesk::InstrumentDialog instrument(track, {}, nullptr, true);
        instrument.accept();
        ASSERT_TRUE(instrument.result.is_object());
        Json instrumentExpected = track;
        // Both auto options are written even where they were missing, and the bank is clamped, so
        // 200 would become 127.
        instrumentExpected["settings"]["autoLetRing"] = corpusFlag(track["settings"], "autoLetRing", false);
        instrumentExpected["settings"]["autoBrush"] = corpusFlag(track["settings"], "autoBrush", false);
        instrumentExpected["channel"]["bank"] = std::clamp(track["channel"].value("bank", 0), 0, 127);
        EXPECT_EQ(instrument.result, instrumentExpected) << Json::diff(instrumentExpected, instrument.result).dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, TrackDialogsCorpus, ::testing::ValuesIn(corpusScoreFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // The index goes into the name along with the file.
                             return corpusTestName(info.index, info.param);
                         });

}
