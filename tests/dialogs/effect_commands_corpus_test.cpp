// Every real-world score takes the effect dialogs: each stored grace note, stroke, beat text, artificial harmonic
// and played duration, opened in its dialog and accepted untouched, records nothing; after a stroke is added the
// verified ".gp5" save succeeds and reads back with it.
#include "dialogs/effects/effect_commands.h"
#include "dialogs/modal_runner.h"
#include "editing/measure_commit.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/modal_script.h"
#include "tests/editing/corpus_host.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <set>

namespace {

using namespace tesk::testing;
using tesk::Json;

// A place of the score holding a stored effect, and the command that opens its dialog.
struct StoredEffect {
    tesk::editing::Selection at;
    const char* command;
};

// A missing key and a stored null both count as unset. The is_object test comes first because
// callers pass the null that value() gives for an absent effect, and contains guards the lookup,
// since operator[] on a const object must not be given a missing key.
bool isSet(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key) && !object[key].is_null();
}

// At most `perKind` places of each kind, so a large score stays quick.
std::vector<StoredEffect> storedEffects(const Json& document, int perKind)
{
    std::vector<StoredEffect> found;
    std::map<std::string, int> counts;
    // The counter is compared before it is raised, so with perKind 8 the places counted 0 to 7 are
    // kept and the ninth is dropped. Kinds are counted by command, which gives upstrokes and
    // downstrokes a quota each.
    const auto take = [&](const tesk::editing::Selection& at, const char* command) {
        if (counts[command]++ < perKind)
            found.push_back({at, command});
    };
    const Json& tracks = document["song"]["tracks"];
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Json& measures = tracks[t]["measures"];
        for (std::size_t b = 0; b < measures.size(); ++b) {
            const Json& voices = measures[b]["voices"];
            for (std::size_t v = 0; v < voices.size(); ++v) {
                const Json& beats = voices[v]["beats"];
                for (std::size_t i = 0; i < beats.size(); ++i) {
                    const Json& beat = beats[i];
                    // String 1 is a placeholder for the effects of the beat as a whole; the note
                    // loop below overwrites it with the string of each note before taking a place.
                    tesk::editing::Selection at{int(t), int(b), int(v), int(i), 1};
                    if (isSet(beat, "text"))
                        take(at, "Beat_Text");
                    const Json& effect = beat.value("effect", Json());
                    // A stroke with value 0 is the neutral one that Clear writes, so it does not
                    // count as stored.
                    if (isSet(effect, "stroke") && effect["stroke"].value("value", 0) > 0)
                        take(at, effect["stroke"]["direction"].value("value", 0) == 1 ? "BeatEffect_Upstroke"
                                                                                         : "BeatEffect_Downstroke");
                    const Json& notes = beat.value("notes", Json::array());
                    for (const Json& note : notes) {
                        at.string = note.value("string", 1);
                        const Json& noteEffect = note.value("effect", Json());
                        if (isSet(noteEffect, "grace"))
                            take(at, "NoteEffect_GraceNote");
                        // A harmonic without a type is read as type 1 and left out, as this
                        // command's dialog is tried from type 2 up.
                        if (isSet(noteEffect, "harmonic") && noteEffect["harmonic"].value("type", 1) >= 2)
                            take(at, "NoteEffect_Harmonic_Artificial");
                        // A stored 1.0 is the plain full length, so the note is taken just when
                        // the number differs from it. The is_number test must precede get<double>,
                        // which throws on text.
                        if (note.contains("durationPercent") && note["durationPercent"].is_number()
                            && note["durationPercent"].get<double>() != 1.0)
                            take(at, "Note_SoundDuration");
                    }
                }
            }
        }
    }
    return found;
}

TEST(EffectCommandsCorpus, TheCorpusIsThere)
{
    EXPECT_GE(corpusScoreFiles().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString()
                                              << "; set TESK_CORPUS";
}

// Without this the per-file test could pass on a corpus that holds none of the effects.
TEST(EffectCommandsCorpus, TheCorpusHoldsEveryKindOfStoredEffect)
{
    // One place of each kind per file is enough here, because the set drops repeats and the
    // comparison asks whether the corpus as a whole covers the six commands.
    std::set<std::string> kinds;
    for (const std::string& name : corpusScoreFiles()) {
        CorpusHost read = corpusHost(name);
        if (read.host == nullptr)
            continue;
        for (const StoredEffect& place : storedEffects(read.host->score->document, 1))
            kinds.insert(place.command);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"Beat_Text", "BeatEffect_Downstroke", "BeatEffect_Upstroke",
                                            "NoteEffect_GraceNote", "NoteEffect_Harmonic_Artificial",
                                            "Note_SoundDuration"}));
}

class EffectCommandsCorpus : public ::testing::TestWithParam<std::string> {};

// Runs in two halves on one host. First the stored effects are opened and accepted untouched,
// which must leave the undo stack and the document as they were; then a downstroke is added to the
// first beat, saved and read back. The second half relies on the first having left the stack at
// index 0.
TEST_P(EffectCommandsCorpus, UntouchedEffectsRecordNothingAndAnAddedStrokeSaves)
{
    CorpusHost read = corpusHost(GetParam());
    if (read.host == nullptr)
        return;
    const Json& document = read.document;
    RecordingHost& host = *read.host;
    tesk::dialogs::ModalRunner runner;
    int opened = 0;
    runner.setScript([&opened](QDialog& dialog) {
        ++opened;
        press(dialog, QDialogButtonBox::Ok);
    });
    const tesk::effectCommands::Context context{host, runner, nullptr, {}, tesk::testing::duration(4)};
    const std::string original = host.score->document.dump();
    const std::vector<StoredEffect> places = storedEffects(host.score->document, 8);
    for (const StoredEffect& place : places) {
        // The command works on the cursor's beat or note, so the cursor has to be placed before
        // each run.
        tesk::editing::setPageCursor(host.page(), place.at);
        tesk::effectCommands::run(QLatin1String(place.command), context);
        // Asserted inside the loop so that the first dialog to record something is named with its
        // place; later places would otherwise fail for the same step.
        ASSERT_EQ(host.stack.index, 0) << place.command << " at track " << place.at.track << " bar "
                                       << place.at.bar + 1 << " beat " << place.at.beat + 1;
    }
    // Proves the silence above comes from dialogs that were really opened and accepted, not from
    // commands that did nothing.
    EXPECT_EQ(opened, static_cast<int>(places.size()));
    EXPECT_EQ(host.score->document.dump(), original);

    QTemporaryDir folder;
    try {
        // Saving the score as read comes first: if that already throws, a failure after the edit
        // would say nothing about the stroke.
        tesk::gp::saveFile(document, folder.filePath(QStringLiteral("read.gp5")), {}, nullptr);
    } catch (const std::exception&) {
        // A file that does not save as read says so in the save tests.
        return;
    }
    const Json& beats = host.score->document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
    if (beats.empty())
        return;
    tesk::editing::setPageCursor(host.page(), {0, 0, 0, 0, 1});
    runner.setScript([](QDialog& dialog) {
        // Slider position 1 stands for the stroke value 64 that is expected after reading back.
        widgetNamed<QSlider>(dialog, "BrushSpeed").setValue(1);
        press(dialog, QDialogButtonBox::Ok);
    });
    tesk::effectCommands::run(QStringLiteral("BeatEffect_Downstroke"), context);
    ASSERT_EQ(host.stack.index, 1);
    const QString saved = folder.filePath(QStringLiteral("edited.gp5"));
    ASSERT_NO_THROW(tesk::gp::saveFile(host.score->document, saved, {}, nullptr));
    const Json reread = tesk::gp::readFile(saved);
    const Json& stroke = reread["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["effect"]["stroke"];
    EXPECT_EQ(stroke["value"], 64);
    EXPECT_EQ(stroke["direction"]["value"], 2);
}

INSTANTIATE_TEST_SUITE_P(Files, EffectCommandsCorpus, ::testing::ValuesIn(corpusScoreFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return corpusTestName(info.index, info.param);
                         });
// With an empty corpus the suite has no cases, which GoogleTest reports as a failure of its own;
// TheCorpusIsThere already reports that with a clearer message.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EffectCommandsCorpus);

}
