// The pitch tools and the retuning on real scores, through the window as a user runs them: the parts of
// full-song's band that their file gives no tablature (voices, choirs, piano, pipe, timpani; in the ".gp5" copy the
// string section too) have no neck, so Transpose moves every note of the song up a fourth with each question's
// default answer and Modal Shift leaves them in their octave and names none of them in its question; the strings of the ".gpx" score, which do have
// tablature, are asked about and kept; and a chord retuned onto seven strings with a capo moves across in one shape.
// Each change is one undo step that Undo takes back, and the score saves as ".gp5" with what was applied.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "scales/scale_library.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/modal_script.h"
#include "tests/common/sounding_notes.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
namespace build = tesk::testing;

// What the question boxes of one command showed, each answered with its default button as Return would.
struct DefaultAnswers {
    QStringList asked;  // "object name: text"
    QStringList clicked;
};

// Answers the tool's dialog with `setUp` and OK, and every question after it with its default button.
std::function<void(QDialog&)> toolThenDefaults(const char* toolName, std::function<void(QDialog&)> setUp,
                                               DefaultAnswers& seen)
{
    return [toolName, setUp, &seen](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String(toolName)) {
            setUp(dialog);
            build::press(dialog, QDialogButtonBox::Ok);
            if (dialog.result() != QDialog::Accepted)
                dialog.reject();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << dialog.objectName().toStdString();
        seen.asked << box->objectName() + QStringLiteral(": ") + box->text();
        QPushButton* chosen = box->defaultButton();
        ASSERT_NE(chosen, nullptr) << box->text().toStdString();
        seen.clicked << chosen->text();
        chosen->click();
    };
}

std::unique_ptr<MainWindow> windowWithCopy(QTemporaryDir& folder, const QString& relative, QStringList& messages)
{
    const QString copy = folder.filePath(QFileInfo(relative).fileName());
    EXPECT_TRUE(QFile::copy(corpusFolder() + QLatin1Char('/') + relative, copy)) << relative.toStdString();
    auto window = build::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(copy)), true);
    window->refreshActionStates();
    return window;
}

long long notesOf(const Json& track)
{
    long long count = 0;
    for (const Json& measure : track["measures"])
        for (const Json& voice : measure["voices"])
            for (const Json& beat : voice["beats"])
                count += (long long)beat.value("notes", Json::array()).size();
    return count;
}

// The pitches of the first beat of the track that sounds any.
std::multiset<int> firstPitches(const Json& document, int track)
{
    const build::SoundingBeats beats = build::trackNotes(document, track);
    if (beats.empty())
        return {};
    std::multiset<int> pitches;
    for (const build::SoundingNote& note : beats.begin()->second)
        pitches.insert(note.pitch);
    return pitches;
}

constexpr int drums = 10;

TEST(PartsWithoutTablature, FullSongUpAFourthWithEachDefaultAnswerSoundsEveryNoteFiveHigher)
{
    // The first notes of the parts as the song is written, a fourth higher: the voice's G4 (bar 6) becomes C5, the
    // choir's C4 G4 C5 D♯5 (bar 14) F4 C5 F5 G♯5, the piano's C6 (bar 38) F6, the acoustic guitar's open C3 (bar 1)
    // F3, the strings' C2 C3 (bar 5) F2 F3, the bass's C2 (bar 14) F2, the pipe's C5 (bar 60) F5 and the timpani's
    // D2 (bar 14) G2.
    const std::map<int, std::multiset<int>> firstNotes = {{0, {72}}, {2, {65, 72, 77, 80}}, {3, {53}},
                                                          {5, {89}}, {6, {41}}, {7, {41, 53}},
                                                          {8, {77}}, {9, {43}}};
    struct Case {
        const char* file;
        // The one question asked: the tablature of the ".gpx" strings reaches E6 on a 24-fret neck, so their top
        // notes from bar 79 on need frets 25 to 28; shifted an octave down they would sound the notes an octave
        // below them that the section already plays, so Return keeps them beyond the neck. The ".gp5" copy
        // shows the strings without tablature and asks nothing.
        QStringList clicked;
        const char* named;
        // The ".gpx" score has tempo changes between beats, so its save first asks where they go (the save's own
        // tests answer that); only the ".gp5" copy is saved here.
        bool saves;
    };
    const Case cases[] = {
        {"gpx/full-song.gpx", {"Keep Beyond the Neck"}, "of track 8 (\"Strings ensemble\")", false},
        {"gp5/full-song-2.gp5", {}, "", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        QTemporaryDir folder;
        QStringList messages;
        auto window = windowWithCopy(folder, QString::fromLatin1(test.file), messages);
        const Json before = window->score->document;
        const Json& tracksBefore = before["song"]["tracks"];
        ASSERT_EQ(tracksBefore.size(), 11u);

        DefaultAnswers seen;
        window->modalRunner.setScript(toolThenDefaults("TransposeDialog", [](QDialog& dialog) {
            build::widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
            build::tick(dialog, QStringLiteral("TransposeAllTracks"), true);
            build::widgetNamed<QSpinBox>(dialog, "Semitones").setValue(5);
        }, seen));
        window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
        window->modalRunner.setScript({});
        EXPECT_EQ(seen.clicked.join('|').toStdString(), test.clicked.join('|').toStdString());
        for (const QString& asked : seen.asked) {
            EXPECT_TRUE(asked.contains(QLatin1String(test.named))) << asked.toStdString();
            for (const char* part : {"voice", "Choirs", "Tuomas", "Pipe", "Timpani"})
                EXPECT_FALSE(asked.contains(QLatin1String(part))) << part << " has no neck: " << asked.toStdString();
            EXPECT_TRUE(asked.contains(QLatin1String("two notes sound as one"))) << asked.toStdString();
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        ASSERT_EQ(window->undoStack.entries.size(), 1u);
        EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Transpose"));

        const auto everyNoteAFourthUp = [&](const Json& after, const char* stage) {
            for (int track = 0; track < drums; ++track) {
                EXPECT_EQ(notesOf(after["song"]["tracks"][track]), notesOf(tracksBefore[track]))
                    << stage << ": track " << track + 1 << " keeps every note";
                EXPECT_EQ(build::beatPitches(build::trackNotes(after, track)),
                          build::beatPitches(build::trackNotes(before, track), 5))
                    << stage << ": track " << track + 1;
            }
            for (const auto& [track, pitches] : firstNotes)
                EXPECT_EQ(firstPitches(after, track), pitches) << stage << ": track " << track + 1;
            EXPECT_EQ(build::trackNotes(after, drums), build::trackNotes(before, drums)) << stage << ": drums stay";
        };
        everyNoteAFourthUp(window->score->document, "applied");

        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document, before);
        window->dispatch(QStringLiteral("Edit_Redo"), QStringLiteral("Redo"));
        if (!test.saves)
            continue;
        const QString saved = folder.filePath(QStringLiteral("up-a-fourth.gp5"));
        ASSERT_NO_THROW(tesk::gp::saveFile(window->score->document, saved, QString(), nullptr));
        everyNoteAFourthUp(tesk::gp::readFile(saved), "saved");
    }
}

TEST(PartsWithoutTablature, ModalShiftFromCMajorToCMinorLeavesThemInTheirOctave)
{
    // C major to C minor lowers E, A and B by a semitone and leaves every other note where it is; a part without a
    // neck has no lowest string to lift notes above.
    QTemporaryDir folder;
    QStringList messages;
    auto window = windowWithCopy(folder, QStringLiteral("gpx/full-song.gpx"), messages);
    const Json before = window->score->document;
    window->keyboardScaleRoot = 0;
    window->keyboardScaleType = tesk::scaleLibrary::indexOf(QStringLiteral("Major Scale"));
    DefaultAnswers seen;
    window->modalRunner.setScript(toolThenDefaults("ModalShiftDialog", [](QDialog& dialog) {
        build::widgetNamed<QRadioButton>(dialog, "ModalShiftWholeTrack").click();
        build::tick(dialog, QStringLiteral("ModalShiftAllTracks"), true);
    }, seen));
    window->dispatch(QStringLiteral("Tools_ModalShift"), QStringLiteral("Modal Shift"));
    window->modalRunner.setScript({});
    // The drop-C guitar, read a tone up as its tuning is, cannot finger some of its shifted power chords and is
    // asked about; the parts without a neck never are.
    for (const QString& asked : seen.asked)
        for (const char* part : {"voice", "Choirs", "Tuomas", "Pipe", "Timpani"})
            EXPECT_FALSE(asked.contains(QLatin1String(part))) << part << " has no neck: " << asked.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    ASSERT_EQ(window->undoStack.entries.size(), 1u);
    const Json& after = window->score->document;
    for (const int track : {0, 1, 2, 5, 8, 9}) {
        std::map<std::tuple<int, int, int>, std::multiset<int>> expected;
        for (const auto& [place, pitches] : build::beatPitches(build::trackNotes(before, track)))
            for (const int pitch : pitches) {
                const int degree = pitch % 12;
                expected[place].insert(degree == 4 || degree == 9 || degree == 11 ? pitch - 1 : pitch);
            }
        EXPECT_EQ(build::beatPitches(build::trackNotes(after, track)), expected) << "track " << track + 1;
        EXPECT_EQ(notesOf(after["song"]["tracks"][track]), notesOf(before["song"]["tracks"][track]));
    }
    // The voice's first note, G4, is in both scales.
    EXPECT_EQ(firstPitches(after, 0), std::multiset<int>{67});
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document, before);
}

TEST(RetuningOnTheNeck, ASeventhStringAndACapoMoveTheChordAcrossInOneShape)
{
    // strings.gp5 holds one chord, frets 1 to 6 from string 1: F4 C#4 A#3 F#3 D3 A#2. Seven strings (a low B1
    // added) with a capo at fret 2 in one OK: F4 cannot stay at fret 1 under the capo, and string 1 holds none of
    // the other notes, so the whole shape moves one string across, as a guitarist plays it: F4 at fret 6 of string
    // 2, C#4 at 6 of string 3, A#3 at 8 of string 4, F#3 at 9 of string 5, D3 at 10 of string 6 and A#2 at 11 of
    // string 7, frets 6 to 11 under one hand with the strings in the order of the pitches.
    QTemporaryDir folder;
    QStringList messages;
    auto window = windowWithCopy(folder, QStringLiteral("gp5/strings.gp5"), messages);
    const Json before = window->score->document;
    QStringList seen;
    window->modalRunner.setScript([&seen](QDialog& dialog) {
        seen << dialog.objectName();
        // Yes to adjusting the fingerings; any other question goes back, and the dialog is then cancelled.
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->reject();
            return;
        }
        if (seen.size() > 1) {
            dialog.reject();
            return;
        }
        auto& strings = build::widgetNamed<QComboBox>(dialog, QStringLiteral("TrackStrings"));
        strings.setCurrentIndex(strings.findData(7));
        build::widgetNamed<QSpinBox>(dialog, QStringLiteral("TrackCapo")).setValue(2);
        build::press(dialog, QDialogButtonBox::Ok);
    });
    window->dispatch(QStringLiteral("Track_Properties"), QStringLiteral("Track_Properties"));
    window->modalRunner.setScript({});
    EXPECT_EQ(seen.join('|').toStdString(), "AddInstrumentPropertiesDialog|TuningChangedDialog");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    ASSERT_EQ(window->undoStack.entries.size(), 1u);

    const auto expectChordOnTheNeck = [&](const Json& document, const char* stage) {
        const Json& track = document["song"]["tracks"][0];
        const std::vector<int> tuning = {64, 59, 55, 50, 45, 40, 35};
        ASSERT_EQ(track["strings"].size(), tuning.size()) << stage;
        for (std::size_t k = 0; k < tuning.size(); ++k)
            EXPECT_EQ(track["strings"][k]["value"], tuning[k]) << stage;
        EXPECT_EQ(track["offset"], 2) << stage;
        const Json& chord = track["measures"][0]["voices"][0]["beats"][0]["notes"];
        std::vector<std::pair<int, int>> places;
        for (const Json& note : chord)
            places.emplace_back(note["string"].get<int>(), note["value"].get<int>());
        EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{2, 6}, {3, 6}, {4, 8}, {5, 9}, {6, 10}, {7, 11}}))
            << stage;
    };
    expectChordOnTheNeck(window->score->document, "applied");
    const QString saved = folder.filePath(QStringLiteral("seven-strings.gp5"));
    ASSERT_NO_THROW(tesk::gp::saveFile(window->score->document, saved, QString(), nullptr));
    expectChordOnTheNeck(tesk::gp::readFile(saved), "saved");
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document, before);
}

}
