// Every real-world score takes the effect dialogs: each stored bend, tremolo bar, grace note, stroke, beat text,
// artificial harmonic and played duration, opened in its dialog and accepted untouched, records nothing (a trill
// command removes the trill instead, and its undo gives it back); after a stroke and a bend are added the verified
// ".gp5" save succeeds and reads back with them, and page 1 shows the change.
#include "dialogs/effects/effect_commands.h"
#include "dialogs/modal_runner.h"
#include "editing/measure_commit.h"
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/modal_script.h"
#include "tests/editing/corpus_host.h"
#include "tests/view/first_page_image.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSlider>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <optional>
#include <set>

namespace {

using namespace tesk::testing;
using tesk::Json;

// A place of the score holding a stored effect, and the command that opens its dialog.
struct StoredEffect {
    tesk::editing::Selection at;
    const char* command;
};

bool isSet(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key) && !object[key].is_null();
}

// At most `perKind` places of each kind, so a large score stays quick.
std::vector<StoredEffect> storedEffects(const Json& document, int perKind)
{
    std::vector<StoredEffect> found;
    std::map<std::string, int> counts;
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
                    tesk::editing::Selection at{int(t), int(b), int(v), int(i), 1};
                    if (isSet(beat, "text"))
                        take(at, "Beat_Text");
                    const Json& effect = beat.value("effect", Json());
                    if (isSet(effect, "tremoloBar"))
                        take(at, "BeatEffect_TremoloBar");
                    if (isSet(effect, "stroke") && effect["stroke"].value("value", 0) > 0)
                        take(at, effect["stroke"]["direction"].value("value", 0) == 1 ? "BeatEffect_Upstroke"
                                                                                         : "BeatEffect_Downstroke");
                    const Json& notes = beat.value("notes", Json::array());
                    for (const Json& note : notes) {
                        at.string = note.value("string", 1);
                        const Json& noteEffect = note.value("effect", Json());
                        if (isSet(noteEffect, "bend"))
                            take(at, "NoteEffect_Bend");
                        if (isSet(noteEffect, "trill"))
                            take(at, "NoteEffect_Trill");
                        if (isSet(noteEffect, "grace"))
                            take(at, "NoteEffect_GraceNote");
                        if (isSet(noteEffect, "harmonic") && noteEffect["harmonic"].value("type", 1) >= 2)
                            take(at, "NoteEffect_Harmonic_Artificial");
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

// The first beat with a note in the first voice of the first track, on that note's string.
std::optional<tesk::editing::Selection> firstNoteOf(const Json& document)
{
    const Json& measures = document["song"]["tracks"][0]["measures"];
    for (std::size_t b = 0; b < measures.size(); ++b) {
        const Json& beats = measures[b]["voices"][0]["beats"];
        for (std::size_t i = 0; i < beats.size(); ++i) {
            const Json& notes = beats[i].value("notes", Json::array());
            if (!notes.empty())
                return tesk::editing::Selection{0, int(b), 0, int(i), notes[0].value("string", 1)};
        }
    }
    return std::nullopt;
}

const Json& noteAt(const Json& document, const tesk::editing::Selection& at)
{
    const auto index = [](int i) { return static_cast<std::size_t>(i); };
    for (const Json& note : document.at("song").at("tracks").at(index(at.track)).at("measures").at(index(at.bar))
                                .at("voices").at(index(at.voice)).at("beats").at(index(at.beat)).at("notes"))
        if (note.value("string", 0) == at.string)
            return note;
    throw std::runtime_error("no note there");
}

QImage effectPageImage(RecordingHost& host)
{
    host.page().relayout(true);
    return firstPageImage(host.page());
}

// The bounding box of the pixels that differ between two pictures of one size.
QRect changedArea(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    QRect area;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (rowA[x] != rowB[x])
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

// Beside the test binary, for a look by eye.
void keepEffectPicture(const QImage& image, const std::string& name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/dialog-pictures");
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + QString::fromStdString(name));
}

TEST(EffectCommandsCorpus, TheCorpusIsThere)
{
    EXPECT_GE(corpusScoreFiles().size(), 10u) << "no corpus scores in " << corpusFolder().toStdString()
                                              << "; set TESK_CORPUS";
}

// Without this the per-file test could pass on a corpus that holds none of the effects.
TEST(EffectCommandsCorpus, TheCorpusHoldsEveryKindOfStoredEffect)
{
    std::set<std::string> kinds;
    for (const std::string& name : corpusScoreFiles()) {
        CorpusHost read = corpusHost(name);
        if (read.host == nullptr)
            continue;
        for (const StoredEffect& place : storedEffects(read.host->score->document, 1))
            kinds.insert(place.command);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"Beat_Text", "BeatEffect_Downstroke", "BeatEffect_Upstroke",
                                            "BeatEffect_TremoloBar", "NoteEffect_Bend", "NoteEffect_GraceNote",
                                            "NoteEffect_Harmonic_Artificial", "NoteEffect_Trill",
                                            "Note_SoundDuration"}));
}

class EffectCommandsCorpus : public ::testing::TestWithParam<std::string> {};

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
    int trills = 0;
    for (const StoredEffect& place : places) {
        tesk::editing::setPageCursor(host.page(), place.at);
        tesk::effectCommands::run(QLatin1String(place.command), context);
        const bool trill = std::string(place.command) == "NoteEffect_Trill";
        ASSERT_EQ(host.stack.index, trill ? 1 : 0) << place.command << " at track " << place.at.track << " bar "
                                                   << place.at.bar + 1 << " beat " << place.at.beat + 1;
        if (trill) {
            ++trills;
            host.stack.undo();
            ASSERT_EQ(host.stack.index, 0);
        }
    }
    EXPECT_EQ(opened, static_cast<int>(places.size()) - trills);
    EXPECT_EQ(host.score->document.dump(), original);

    QTemporaryDir folder;
    try {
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

    // A new bend on the first note of the first track: one step of "Bend".
    const std::optional<tesk::editing::Selection> firstNote = firstNoteOf(host.score->document);
    if (!firstNote || !noteAt(host.score->document, *firstNote).value("effect", Json()).value("bend", Json()).is_null())
        return;
    tesk::editing::setPageCursor(host.page(), *firstNote);
    runner.setScript([](QDialog& dialog) { press(dialog, QDialogButtonBox::Ok); });
    tesk::effectCommands::run(QStringLiteral("NoteEffect_Bend"), context);
    ASSERT_EQ(host.stack.index, 2);
    ASSERT_NO_THROW(tesk::gp::saveFile(host.score->document, saved, {}, nullptr));
    const Json reopened = tesk::gp::readFile(saved);
    const Json& bend = noteAt(reopened, *firstNote).at("effect").at("bend");
    EXPECT_EQ(bend["value"], 100);
    EXPECT_EQ(bend["type"]["value"], 1);
    ASSERT_EQ(bend["points"].size(), 3u);
    EXPECT_EQ(bend["points"][1]["value"], 4);
}

// Bend and tremolo bar added on a real score: page 1 shows each, and undo gives the page back.
TEST(EffectCommandsCorpus, AnAddedBendAndTremoloBarShowOnTheFirstPage)
{
    const QString path = corpusFolder() + QStringLiteral("/gp5/notes.gp5");
    ASSERT_TRUE(QFileInfo::exists(path)) << "the corpus is missing: " << path.toStdString();
    for (const char* id : {"NoteEffect_Bend", "BeatEffect_TremoloBar"}) {
        SCOPED_TRACE(id);
        RecordingHost host(tesk::gp::readFile(path));
        const std::optional<tesk::editing::Selection> firstNote = firstNoteOf(host.score->document);
        ASSERT_TRUE(firstNote.has_value());
        tesk::editing::setPageCursor(host.page(), *firstNote);
        const QImage before = effectPageImage(host);
        const std::string bytes = host.score->document.dump();
        tesk::dialogs::ModalRunner runner;
        runner.setScript([](QDialog& dialog) { press(dialog, QDialogButtonBox::Ok); });
        const tesk::effectCommands::Context context{host, runner, nullptr, {}, tesk::testing::duration(4)};
        tesk::effectCommands::run(QLatin1String(id), context);
        ASSERT_EQ(host.stack.index, 1);
        const QImage after = effectPageImage(host);
        keepEffectPicture(after, std::string("effect-") + id + ".png");
        // Only the first system, which makes room for the curve and its amount; the page is not laid out anew.
        const QRect changed = changedArea(before, after);
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_LT(changed.bottom(), before.height() / 3);
        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), bytes);
        EXPECT_TRUE(changedArea(before, effectPageImage(host)).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, EffectCommandsCorpus, ::testing::ValuesIn(corpusScoreFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return corpusTestName(info.index, info.param);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EffectCommandsCorpus);

}
