// The pitch tools and the retuning on real scores, through the window as a user runs them: the parts of
// full-song's band that their ".gpx" file gives no strings (voices, choirs, piano, pipe, timpani) have no neck, so
// Transpose moves every note of the song up a fourth with each question's default answer and Modal Shift leaves
// them in their octave and names none of them in its question; the strings, which do have strings, are asked about
// and kept, and so are the ".gp5" copy's piano and strings, which that file gives guitar strings and hides their
// tablature; guitars whose tablature is only hidden keep their neck; ties that hold nothing move as the notes they
// sound; Modal Shift moves every part at its sound; a chord retuned onto seven strings with a capo moves across
// in one shape; notes struck under a held note keep their pitch where one hand plays them, only notes no string
// holds are shifted, a slide keeps its string and strings follow the pitches beyond the neck too. Each change is
// one undo step that Undo takes back, and the score saves as ".gp5" with what was applied.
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

// What the question boxes of one command showed, and the answers clicked.
struct DefaultAnswers {
    QStringList asked;  // "object name: text"
    QStringList clicked;
};

// Answers the tool's dialog with `setUp` and OK, and every question after it with the button of the given text, or
// with its default button, as Return would, where the text is empty.
std::function<void(QDialog&)> toolThenAnswer(const char* toolName, std::function<void(QDialog&)> setUp,
                                             DefaultAnswers& seen, const QString& answer)
{
    return [toolName, setUp, &seen, answer](QDialog& dialog) {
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
        QAbstractButton* chosen = answer.isEmpty() ? box->defaultButton() : nullptr;
        for (QAbstractButton* button : box->buttons())
            if (!answer.isEmpty() && button->text() == answer)
                chosen = button;
        ASSERT_NE(chosen, nullptr) << answer.toStdString() << " in " << box->text().toStdString();
        seen.clicked << chosen->text();
        chosen->click();
    };
}

std::function<void(QDialog&)> toolThenDefaults(const char* toolName, std::function<void(QDialog&)> setUp,
                                               DefaultAnswers& seen)
{
    return toolThenAnswer(toolName, std::move(setUp), seen, QString());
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
        // below them that the section already plays, so Return keeps them beyond the neck. The ".gp5" copy gives
        // the strings and the piano six or seven strings of a guitar's tuning with their tablature hidden: they have
        // a neck there, and the piano's bars 38 and 40 join the question.
        QStringList clicked;
        const char* named;
        // Whether the score's voices, choirs, piano, pipe and timpani come without strings.
        bool stringless;
        // The ".gpx" score has tempo changes between beats, so its save first asks where they go (the save's own
        // tests answer that); only the ".gp5" copy is saved here.
        bool saves;
    };
    const Case cases[] = {
        {"gpx/full-song.gpx", {"Keep Beyond the Neck"}, "of track 8 (\"Strings ensemble\")", true, false},
        {"gp5/full-song-2.gp5", {"Keep Beyond the Neck"}, "of track 6 (\"Tuomas\")", false, true},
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
            EXPECT_TRUE(asked.contains(QLatin1String("of track 8 (\"Strings ensemble\")"))) << asked.toStdString();
            for (const char* part : {"voice", "Choirs", "Tuomas", "Pipe", "Timpani"}) {
                if (test.stringless) {
                    EXPECT_FALSE(asked.contains(QLatin1String(part))) << part << " has no neck: " << asked.toStdString();
                }
            }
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

// Tools > Modal Shift over every whole track from C major to natural minor, every later question answered with its
// default and kept in `seen`.
void modalShiftEveryTrackFromCMajorToCMinor(MainWindow& window, DefaultAnswers& seen)
{
    window.keyboardScaleRoot = 0;
    window.keyboardScaleType = tesk::scaleLibrary::indexOf(QStringLiteral("Major Scale"));
    window.modalRunner.setScript(toolThenDefaults("ModalShiftDialog", [](QDialog& dialog) {
        build::widgetNamed<QRadioButton>(dialog, "ModalShiftWholeTrack").click();
        build::tick(dialog, QStringLiteral("ModalShiftAllTracks"), true);
    }, seen));
    window.dispatch(QStringLiteral("Tools_ModalShift"), QStringLiteral("Modal Shift"));
    window.modalRunner.setScript({});
}

TEST(PartsWithoutTablature, ModalShiftFromCMajorToCMinorLeavesThemInTheirOctave)
{
    // C major to C minor lowers E, A and B by a semitone and leaves every other note where it is; a part without a
    // neck has no lowest string to lift notes above.
    QTemporaryDir folder;
    QStringList messages;
    DefaultAnswers seen;
    auto window = windowWithCopy(folder, QStringLiteral("gpx/full-song.gpx"), messages);
    const Json before = window->score->document;
    modalShiftEveryTrackFromCMajorToCMinor(*window, seen);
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

namespace {

// Transposes the cursor's track (or every track) over the whole song by `semitones`, each question answered with
// its default button.
DefaultAnswers transposeWholeTrack(MainWindow& window, int semitones, bool allTracks)
{
    DefaultAnswers seen;
    window.modalRunner.setScript(toolThenDefaults("TransposeDialog", [semitones, allTracks](QDialog& dialog) {
        build::widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
        build::tick(dialog, QStringLiteral("TransposeAllTracks"), allTracks);
        build::widgetNamed<QSpinBox>(dialog, "Semitones").setValue(semitones);
    }, seen));
    window.dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    window.modalRunner.setScript({});
    return seen;
}

// The (string, fret) of every note of a beat of voice 1.
std::vector<std::pair<int, int>> beatPlaces(const Json& document, int track, int bar, int beat)
{
    std::vector<std::pair<int, int>> places;
    const Json& beats = document["song"]["tracks"][track]["measures"][bar]["voices"][0]["beats"];
    for (const Json& note : beats[beat].value("notes", Json::array()))
        places.emplace_back(note["string"].get<int>(), note["value"].get<int>());
    return places;
}

}

TEST(GuitarsWithHiddenTablature, KeepTheirNeckAndAskBeforeANoteGoesPastTheLastFret)
{
    // Fade to Black with the tablature of every guitar hidden, the notation shown, an octave up on every track:
    // the guitars still have 24 frets, and track 3's solo goes past them, so the question comes first.
    QTemporaryDir folder;
    QStringList messages;
    auto window = windowWithCopy(folder, QStringLiteral("gp4/fade-to-black.gp4"), messages);
    Json hidden = window->score->document;
    for (Json& track : hidden["song"]["tracks"])
        track["settings"]["tablature"] = false;
    window->installScore(std::make_shared<tesk::Score>(std::move(hidden)), true);
    const Json before = window->score->document;
    DefaultAnswers seen;
    // Go Back on the question, then Cancel: nothing changes.
    window->modalRunner.setScript([&seen](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("TransposeDialog")) {
            build::widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
            build::tick(dialog, QStringLiteral("TransposeAllTracks"), true);
            build::widgetNamed<QSpinBox>(dialog, "Semitones").setValue(12);
            build::press(dialog, QDialogButtonBox::Ok);
            if (dialog.result() != QDialog::Accepted)
                dialog.reject();
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr);
        seen.asked << box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("Go Back"))
                button->click();
    });
    window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    window->modalRunner.setScript({});
    ASSERT_EQ(seen.asked.size(), 1);
    EXPECT_TRUE(seen.asked[0].contains(QLatin1String("of track 3"))) << seen.asked[0].toStdString();
    EXPECT_EQ(window->score->document, before);
    EXPECT_TRUE(window->undoStack.entries.empty());
}

TEST(TiesThatHoldNothing, TransposeAsTheNotesTheySoundWithoutAQuestion)
{
    // Bends-advanced, track 1: bar 14 opens with a tie at fret 7 of string 3 after fret 5, bar 15 with a tie at
    // fret 12 after fret 5 under A4 at fret 10 of string 2; neither tie holds anything, both are struck as G3 + 7 =
    // D4 and G3 + 12 = G4. Up a whole step, down a semitone: no question, and each beat sounds the interval away
    // (E4; A4 and B4 up, C#4; F#4 and G#4 down).
    for (const int semitones : {2, -1}) {
        SCOPED_TRACE(semitones);
        QTemporaryDir folder;
        QStringList messages;
        auto window = windowWithCopy(folder, QStringLiteral("gp/bends-advanced.gp"), messages);
        const Json before = window->score->document;
        ASSERT_EQ(beatPlaces(before, 0, 13, 0), (std::vector<std::pair<int, int>>{{3, 7}}));
        ASSERT_EQ(beatPlaces(before, 0, 14, 0), (std::vector<std::pair<int, int>>{{2, 10}, {3, 12}}));
        const DefaultAnswers seen = transposeWholeTrack(*window, semitones, false);
        EXPECT_TRUE(seen.asked.isEmpty()) << seen.asked.join(" | ").toStdString();
        const Json& after = window->score->document;
        const Json& strings = after["song"]["tracks"][0]["strings"];
        const auto sounds = [&](int bar) {
            std::multiset<int> pitches;
            for (const auto& [string, fret] : beatPlaces(after, 0, bar, 0))
                pitches.insert(strings[string - 1]["value"].get<int>() + fret);
            return pitches;
        };
        EXPECT_EQ(sounds(13), std::multiset<int>{62 + semitones});
        EXPECT_EQ(sounds(14), (std::multiset<int>{67 + semitones, 69 + semitones}));
        EXPECT_EQ(notesOf(after["song"]["tracks"][0]), notesOf(before["song"]["tracks"][0]));
    }
}

TEST(PartsAtTheirSound, ModalShiftFromCMajorToCMinorMovesEveryPartsSoundingAEAndB)
{
    // Full-song's tracks 4, 5 and 7 are tuned a whole step down and written two semitones above their sound. A
    // scale is a set of sounding pitches: C major to C minor turns every part's sounding A, E and B into Ab, Eb and
    // Bb and leaves every other pitch class where it is, those three tracks included.
    QTemporaryDir folder;
    QStringList messages;
    DefaultAnswers seen;
    auto window = windowWithCopy(folder, QStringLiteral("gpx/full-song.gpx"), messages);
    const Json before = window->score->document;
    modalShiftEveryTrackFromCMajorToCMinor(*window, seen);
    ASSERT_EQ(window->undoStack.entries.size(), 1u);
    const Json& after = window->score->document;
    const auto classes = [](const Json& document, int track, bool shifted) {
        std::map<std::tuple<int, int, int>, std::multiset<int>> found;
        for (const auto& [place, pitches] : build::beatPitches(build::trackNotes(document, track)))
            for (const int pitch : pitches) {
                const int degree = pitch % 12;
                found[place].insert(shifted && (degree == 4 || degree == 9 || degree == 11) ? degree - 1 : degree);
            }
        return found;
    };
    for (int track = 0; track < drums; ++track)
        EXPECT_EQ(classes(after, track, false), classes(before, track, true)) << "track " << track + 1;
    EXPECT_EQ(build::trackNotes(after, drums), build::trackNotes(before, drums));
}

namespace {

// Transposes one track over the whole song, every question answered by the button of the given text (its default
// where the text is empty); the questions asked.
QStringList transposeTrackAnswering(MainWindow& window, int track, int semitones, const QString& answer)
{
    DefaultAnswers seen;
    window.selectTrack(track);
    window.modalRunner.setScript(toolThenAnswer("TransposeDialog", [semitones](QDialog& dialog) {
        build::widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
        build::tick(dialog, QStringLiteral("TransposeAllTracks"), false);
        build::widgetNamed<QSpinBox>(dialog, "Semitones").setValue(semitones);
    }, seen, answer));
    window.dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    window.modalRunner.setScript({});
    return seen.asked;
}

// The notes of a track's beats that sound together (one bar, one start, every voice), each as the (string, fret)
// it lies on and the pitch it stops.
using Together = std::map<std::pair<int, long long>, std::vector<std::pair<std::pair<int, int>, int>>>;

Together soundingTogether(const Json& document, int track)
{
    const Json& played = document["song"]["tracks"][track];
    const int capo = played.value("offset", 0);
    Together together;
    const Json& measures = played["measures"];
    for (int bar = 0; bar < int(measures.size()); ++bar)
        for (const Json& voice : measures[bar]["voices"])
            for (const Json& beat : voice["beats"])
                for (const Json& note : beat.value("notes", Json::array())) {
                    if (note["type"]["value"] == 3)
                        continue;
                    const int string = note["string"].get<int>();
                    const int fret = note["value"].get<int>();
                    const int open = played["strings"][string - 1]["value"].get<int>();
                    together[{bar, beat["start"].get<long long>()}].push_back(
                        {{string, fret}, open + std::max(fret, capo)});
                }
    return together;
}

// The beats holding two notes whose strings lie the wrong way round for their pitches: the higher pitch on the
// lower-tuned string (strings are numbered from the highest-tuned).
std::set<std::pair<int, long long>> crossedBeats(const Json& document, int track)
{
    std::set<std::pair<int, long long>> crossed;
    for (const auto& [beat, notes] : soundingTogether(document, track))
        for (const auto& [place, pitch] : notes)
            for (const auto& [otherPlace, otherPitch] : notes)
                if (place.first < otherPlace.first && pitch < otherPitch)
                    crossed.insert(beat);
    return crossed;
}

}

TEST(PlacementOnRealScores, AVoiceKeepsItsPitchWhereOneHandPlaysItBesideTheNotesSoundingWithIt)
{
    // multivoice-rhythm.gp, track 1, down a minor third with Return: the open low E of bars 2 to 4 becomes C#2,
    // below every string, and goes up an octave to C#3. Bar 3's second voice plays B2 while the first holds B3 and
    // that E: G#2 fits only fret 4 of string 6, which the held C#3 leaves it by taking string 5. Every other note
    // sounds three semitones lower.
    QTemporaryDir folder;
    QStringList messages;
    auto window = windowWithCopy(folder, QStringLiteral("gp/multivoice-rhythm.gp"), messages);
    const Json before = window->score->document;
    const QStringList asked = transposeTrackAnswering(*window, 0, -3, QString());
    ASSERT_EQ(asked.size(), 1);
    const Json& after = window->score->document;
    std::map<std::tuple<int, int, int>, std::multiset<int>> expected;
    for (const auto& [place, pitches] : build::beatPitches(build::trackNotes(before, 0)))
        for (const int pitch : pitches)
            expected[place].insert(pitch == 40 ? 49 : pitch - 3);
    EXPECT_EQ(build::beatPitches(build::trackNotes(after, 0)), expected);
    EXPECT_EQ(build::beatPitches(build::trackNotes(after, 0)).at({2, 1, 1}), std::multiset<int>{44});
    EXPECT_EQ(notesOf(after["song"]["tracks"][0]), notesOf(before["song"]["tracks"][0]));

    // Modal Shift from C major to natural minor instead, every question answered with Return: the B2 becomes Bb2
    // where it is played, beside the Bb3 and the low note held over it, not Bb3.
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    ASSERT_EQ(window->score->document, before);
    window->keyboardScaleRoot = 0;
    window->keyboardScaleType = tesk::scaleLibrary::indexOf(QStringLiteral("Major Scale"));
    DefaultAnswers seen;
    window->modalRunner.setScript(toolThenDefaults("ModalShiftDialog", [](QDialog& dialog) {
        build::widgetNamed<QRadioButton>(dialog, "ModalShiftWholeTrack").click();
        build::tick(dialog, QStringLiteral("ModalShiftAllTracks"), false);
    }, seen));
    window->dispatch(QStringLiteral("Tools_ModalShift"), QStringLiteral("Modal Shift"));
    window->modalRunner.setScript({});
    const auto shifted = build::beatPitches(build::trackNotes(window->score->document, 0));
    EXPECT_EQ(shifted.at({2, 1, 1}), std::multiset<int>{46});
    EXPECT_EQ(shifted.at({2, 0, 0}).count(58), 1u);
}

TEST(PlacementOnRealScores, OnlyTheNotesThatCannotBePlayedMoveAndASlideKeepsItsString)
{
    // canon.gp5, track 4, down a fifth with Octave Shift: every note sounds seven semitones lower but those that
    // fall below the low E, which go up by octaves. Bar 23's G2-D3-G3 becomes C3 and G2 where they fit, with C2
    // two octaves up as C4, and its legato slide from fret 5 to 7 of string 4, hammered on to 9 and pulled off to
    // 7, moves to string 5 as a whole: frets 3, 5, 7 and 5.
    QTemporaryDir folder;
    QStringList messages;
    auto window = windowWithCopy(folder, QStringLiteral("gp5/canon.gp5"), messages);
    const Json before = window->score->document;
    const QStringList asked =
        transposeTrackAnswering(*window, 3, -7, QStringLiteral("Octave Shift Unplayable Notes"));
    ASSERT_EQ(asked.size(), 1);
    const Json& after = window->score->document;
    const auto wasPitches = build::beatPitches(build::trackNotes(before, 3), -7);
    const auto isPitches = build::beatPitches(build::trackNotes(after, 3));
    ASSERT_EQ(isPitches.size(), wasPitches.size());
    for (const auto& [place, pitches] : wasPitches) {
        std::multiset<int> fitting;
        std::multiset<int> kept;
        for (const int pitch : pitches)
            if (pitch >= 40)
                fitting.insert(pitch);
        for (const int pitch : isPitches.at(place))
            if (fitting.count(pitch) > kept.count(pitch))
                kept.insert(pitch);
        EXPECT_EQ(kept, fitting) << "bar " << std::get<0>(place) + 1 << " beat " << std::get<2>(place) + 1;
    }
    EXPECT_EQ(isPitches.at({22, 0, 0}), (std::multiset<int>{43, 48, 60}));
    for (int beat = 3; beat < 7; ++beat)
        EXPECT_EQ(beatPlaces(after, 3, 22, beat)[0].first, 5) << "beat " << beat + 1;
    EXPECT_EQ(beatPlaces(after, 3, 22, 3), (std::vector<std::pair<int, int>>{{5, 3}}));
    EXPECT_EQ(beatPlaces(after, 3, 22, 5), (std::vector<std::pair<int, int>>{{5, 7}}));
}

TEST(PlacementOnRealScores, StringsStayInTheOrderOfThePitchesBeyondTheNeckToo)
{
    struct Case {
        const char* file;
        int track;
        int semitones;
        const char* answer;
    };
    const Case cases[] = {
        {"gp5/nightwish.gp5", 2, 12, "Keep Beyond the Neck"},
        {"gp5/full-song-2.gp5", 2, 12, "Keep Beyond the Neck"},
        {"gp/bends.gp", 0, 24, "Keep Beyond the Neck"},
        {"gp3/effects.gp3", 0, -12, "Delete Unplayable Notes"},
        {"gp4/effects.gp4", 0, -12, "Delete Unplayable Notes"},
        {"gp/effects.gp", 0, -12, "Delete Unplayable Notes"},
        {"gpx/effects.gpx", 0, -12, "Delete Unplayable Notes"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        QTemporaryDir folder;
        QStringList messages;
        auto window = windowWithCopy(folder, QString::fromLatin1(test.file), messages);
        const Json before = window->score->document;
        const QStringList asked =
            transposeTrackAnswering(*window, test.track, test.semitones, QString::fromLatin1(test.answer));
        ASSERT_EQ(asked.size(), 1);
        const Json& after = window->score->document;
        // No beat lies across its strings that the score played in order.
        const std::set<std::pair<int, long long>> crossedBefore = crossedBeats(before, test.track);
        for (const auto& beat : crossedBeats(after, test.track))
            EXPECT_TRUE(crossedBefore.count(beat)) << "bar " << beat.first + 1 << " at " << beat.second;
        if (test.semitones == 12) {
            // The Choirs' bar 15, beat 2: F6 C6 F5 at frets 25, 25 and 22 of strings 1 to 3, not C6 at fret 20 of
            // string 1 under F6 at fret 30 of string 2.
            EXPECT_EQ(beatPlaces(after, 2, 14, 1), (std::vector<std::pair<int, int>>{{1, 25}, {2, 25}, {3, 22}}));
        }
    }
}
