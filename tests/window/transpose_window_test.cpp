// Transposition through the window on a real score: the MIDI files exported before and after "Transpose" (+5,
// whole track, all tracks), read by python3-mido, hold the same note-ons a fourth higher at the same ticks; Undo
// gives the document back byte for byte; and the question for notes that no longer fit comes and goes as answered.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"
#include "tests/common/sounding_notes.h"
#include "tests/common/modal_script.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "tools/json_integer.h"
#include "tools/pitch_scope.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
namespace build = tesk::testing;

// Whether every track sounds its written notes: no percussion, no dead notes (which keep their fret) and no
// harmonics (whose pitch follows the fret in steps of its own), and every note fits a fourth higher.
bool transposesCleanly(const Json& document)
{
    // The cheap look at tracks and notes comes first; only a score that passes it is transposed on
    // a copy to see whether the notes can be placed.
    for (const Json& track : document["song"]["tracks"]) {
        if (tesk::editing::jsonIntegerOr(track, "isPercussionTrack", 0) != 0)
            return false;
        for (const Json& measure : track["measures"])
            for (const Json& voice : measure["voices"])
                for (const Json& beat : voice["beats"])
                    for (const Json& note : beat.value("notes", Json::array())) {
                        if (note["type"]["value"] == 3)
                            return false;
                        // An effect may be missing or null, and a harmonic may be stored as null,
                        // which means none; only a real harmonic rules the score out.
                        const Json effect = note.value("effect", Json::object());
                        if (effect.is_object() && effect.contains("harmonic") && !effect["harmonic"].is_null())
                            return false;
                    }
    }
    // The last bar is inclusive, so the scope runs from 0 to the number of headers less one.
    tesk::editing::PitchScope scope;
    scope.allTracks = true;
    scope.firstBar = 0;
    scope.lastBar = int(document["song"]["measureHeaders"].size()) - 1;
    // One copy stays as written and the other is transposed, because refingering is given both.
    // The caller's document is not touched.
    Json song = document["song"];
    Json changed = song;
    // Changes the notes in place and returns the tracks it touched, which are the ones to
    // refinger.
    const std::vector<int> touched = tesk::editing::walkPitchScope(
        changed, scope, [](Json& note, const Json& track) { tesk::editing::transposeNote(note, track, 5); });
    // Other outcomes than Placed mean that the transposition would not simply fit, and the score
    // is then not used.
    return tesk::editing::refingerTouchedTracks(song, changed, touched, false, false)
           == tesk::editing::RefingerOutcome::Placed;
}

// The corpus's first small version 5 score that transposes cleanly.
QString cleanlyTransposedCorpusScore()
{
    // Sorted by name, so the same corpus gives the same score on each run. The result is empty
    // when no file qualifies, which the test has to check.
    QDir folder(corpusFolder() + QStringLiteral("/gp5"));
    for (const QFileInfo& file : folder.entryInfoList({QStringLiteral("*.gp5")}, QDir::Files, QDir::Name)) {
        if (file.size() > 40000)
            continue;
        try {
            // A file that cannot be read throws and is passed over like one that does not qualify,
            // so a single bad file does not end the search.
            if (transposesCleanly(tesk::gp::readFile(file.filePath())))
                return file.filePath();
        } catch (const std::exception&) {
        }
    }
    return {};
}

// Note-ons (velocity above 0) by channel, as (tick, key) in file order.
std::multimap<std::pair<long long, int>, int> noteOns(const Json& midi)
{
    // Keyed by tick and channel with the key number as value, so a chord keeps one entry for each
    // of its notes. A note-on with velocity 0 is a note-off in MIDI and is left out. The MIDI
    // tracks are merged, so notes of two tracks on one channel and tick fall under one place.
    std::multimap<std::pair<long long, int>, int> ons;
    for (const Json& track : midi["tracks"])
        for (const Json& message : track["messages"])
            if (message["type"] == "note_on" && message["velocity"].get<int>() > 0)
                ons.insert({{message["tick"].get<long long>(), message["channel"].get<int>()}, message["note"].get<int>()});
    return ons;
}

// Writes the score as a MIDI file and gives back what mido reads from it, so the comparison rests
// on the file itself and not on the exporter's own data.
Json exported(const tesk::Score& score, const QString& path)
{
    tesk::midiExport::ExportChoices choices;
    // Both lists need one entry for each track: default options, and every track included.
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), true);
    tesk::midiExport::exportMidiFile(score, choices, path);
    return build::readWithMido(path);
}

// Fills in the dialog and presses OK, but does not make sure that it closes. A caller that may be
// sent back to the dialog has to look at its result afterwards.
void transposeWholeScoreBy(QDialog& dialog, int semitones)
{
    build::widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
    build::tick(dialog, QStringLiteral("TransposeAllTracks"), true);
    build::widgetNamed<QSpinBox>(dialog, "Semitones").setValue(semitones);
    build::press(dialog, QDialogButtonBox::Ok);
}

TEST(TransposeWindow, ACorpusScoreSoundsAFourthHigherAndUndoGivesItBack)
{
    ASSERT_TRUE(QDir(corpusFolder()).exists()) << "corpus folder " << corpusFolder().toStdString() << " not found; set TESK_CORPUS";
    const QString path = cleanlyTransposedCorpusScore();
    ASSERT_FALSE(path.isEmpty()) << "no corpus score transposes cleanly";
    QTemporaryDir folder;
    QStringList notices;
    auto window = build::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(path)), true);
    window->refreshActionStates();
    // A copy, since the window's score changes with the transposition and this is what Undo must
    // bring back.
    const Json before = window->score->document;
    const auto onsBefore = noteOns(exported(*window->score, folder.filePath(QStringLiteral("before.mid"))));
    // With no notes at all, the comparisons below would hold without showing anything.
    ASSERT_FALSE(onsBefore.empty()) << path.toStdString();

    // The script must be set before the dispatch, because the dialog is opened and answered within
    // that call.
    window->modalRunner.setScript([](QDialog& dialog) { transposeWholeScoreBy(dialog, 5); });
    window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    window->modalRunner.setScript({});
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QStringLiteral("; ")).toStdString();
    // Transposing all tracks must leave a single entry, so that one Undo takes the whole of it
    // back.
    ASSERT_EQ(window->undoStack.entries.size(), 1u);
    EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Transpose"));

    const auto onsAfter = noteOns(exported(*window->score, folder.filePath(QStringLiteral("after.mid"))));
    ASSERT_EQ(onsAfter.size(), onsBefore.size()) << path.toStdString();
    // Keys at one tick and channel are compared as sorted sets: a chord's notes may change order with their strings.
    auto grouped = [](const std::multimap<std::pair<long long, int>, int>& ons, int shift) {
        // The shift is added to the keys of one side only: key 40 before the change is counted as
        // 45 and must meet a 45 after it. Multisets also keep two equal keys at one place apart.
        std::map<std::pair<long long, int>, std::multiset<int>> groups;
        for (const auto& [place, key] : ons)
            groups[place].insert(key + shift);
        return groups;
    };
    EXPECT_EQ(grouped(onsAfter, 0), grouped(onsBefore, 5)) << path.toStdString();

    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document, before);
}

TEST(TransposeWindow, TheQuestionForTheOpenLowStringComesAndGoesAsAnswered)
{
    build::ScoreBuilder builder;
    // Two semitones down, the open string 6 would need fret -2 and no lower string can take the
    // note, so it cannot be placed. The other notes stay on the neck: fret 3 becomes 1 and fret 2
    // becomes 0.
    builder.bar().beat(build::beat(build::duration(4), {build::note(6, 0)})).beat(build::beat(build::duration(4), {build::note(2, 3)}));
    builder.bar().beat(build::beat(build::duration(4), {build::note(3, 2)}));
    QTemporaryDir folder;
    QStringList notices;
    auto window = build::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
    window->installScore(std::make_shared<tesk::Score>(builder.document()), true);
    window->refreshActionStates();
    const Json before = window->score->document;

    QStringList boxes;
    // Builds a script for one answer. The inner function holds the answer by copy, since the
    // parameter is gone when the script runs, and the list by reference, so that the test sees the
    // names of the dialogs in the order they came.
    const auto answering = [&](const char* answer) {
        return [&boxes, answer](QDialog& dialog) {
            boxes << dialog.objectName();
            if (dialog.objectName() == QLatin1String("TransposeDialog")) {
                transposeWholeScoreBy(dialog, -2);
                // After "Go Back" the transpose dialog is still open and not accepted, so it is
                // closed here to let the dispatch return. After the other answer it is already
                // accepted, and rejecting it would throw the transposition away.
                if (dialog.result() != QDialog::Accepted)
                    dialog.reject();
                return;
            }
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == QLatin1String(answer))
                    button->click();
        };
    };
    window->modalRunner.setScript(answering("Go Back"));
    window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    // Each dialog appears once: going back returns to the open transpose dialog and does not start
    // a new one.
    EXPECT_EQ(boxes, QStringList({"TransposeDialog", "UnplayableTransposeDialog"}));
    // Going back leaves neither an undo entry nor a changed note.
    EXPECT_EQ(window->undoStack.entries.size(), 0u);
    EXPECT_EQ(window->score->document, before);

    window->modalRunner.setScript(answering("Delete Unplayable Notes"));
    window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    ASSERT_EQ(window->undoStack.entries.size(), 1u);
    const Json& bar = window->score->document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
    // Only the note is deleted. Its beat stays, empty, so the second beat keeps index 1 and the
    // rhythm of the bar does not shift.
    EXPECT_TRUE(bar[0]["notes"].empty());
    EXPECT_EQ(bar[1]["notes"][0]["value"], 1);
    window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
    EXPECT_EQ(window->score->document, before);
    window->modalRunner.setScript({});
}

// The figures follow from the open top string, 64: with 30 frets it reaches 64 + 30 = 94, while
// the highest note goes to 76 + 19 = 95, one semitone too far.
TEST(TransposeWindow, NineteenUpOnARealSongNamesTheBarsBeyondTheNeckAndSavesOnlyWhatWasChosen)
{
    // Track 1 of full-song.gp5 is a voice written on a 30-fret guitar in standard tuning, so its neck sounds B♭6
    // (94) at most; its notes reach E5 (76) only in bars 46 to 53, which are the ones 19 semitones up takes past
    // the last fret.
    const QString source = corpusFolder() + QStringLiteral("/gp5/full-song.gp5");
    ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    QStringList notices;
    auto window = build::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), notices);
    window->installScore(std::make_shared<tesk::Score>(tesk::gp::readFile(source)), true);
    window->refreshActionStates();
    const Json before = window->score->document;
    // The limits of fret 30 and pitch 94 used below hold only for this neck.
    ASSERT_EQ(before["song"]["tracks"][0]["fretCount"], 30);
    const auto notesBefore = build::trackNotes(before, 0);
    const std::set<int> beyond = {45, 46, 47, 48, 49, 50, 51, 52};  // from 0

    QStringList boxes;
    QString question;
    QString answer;
    // One script serves all the runs. It reads the answer by reference when the question appears,
    // so the answer must be set before each dispatch.
    window->modalRunner.setScript([&](QDialog& dialog) {
        boxes << dialog.objectName();
        if (dialog.objectName() == QLatin1String("TransposeDialog")) {
            build::widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
            // Only the current track is transposed, which lets the second track serve as a check
            // that nothing else changed.
            build::tick(dialog, QStringLiteral("TransposeAllTracks"), false);
            build::widgetNamed<QSpinBox>(dialog, "Semitones").setValue(19);
            build::press(dialog, QDialogButtonBox::Ok);
            // As in the test before, "Go Back" leaves this dialog open and it has to be closed for
            // the dispatch to return.
            if (dialog.result() != QDialog::Accepted)
                dialog.reject();
            return;
        }
        // Whatever is not the transpose dialog is taken for a message box; a further kind of
        // dialog would need a branch of its own above, as the cast does not check.
        question = static_cast<QMessageBox&>(dialog).text();
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == answer)
                button->click();
    });
    const auto transpose = [&](const char* chosen) {
        // Emptied first, so the list holds the dialogs of one run only.
        boxes.clear();
        answer = QLatin1String(chosen);
        window->dispatch(QStringLiteral("Tools_Transpose"), QStringLiteral("Transpose"));
    };

    transpose("Go Back");
    EXPECT_EQ(boxes, QStringList({"TransposeDialog", "UnplayableTransposeDialog"}));
    // Bars are named from 1, so indices 45 to 52 read as 46 to 53, joined into one range. The
    // no-break space and the word joiner keep the range from being split across lines.
    EXPECT_EQ(question.toStdString(),
              "Some notes cannot be played after transposition within the frets of their track. They lie in "
              "bars\u00A046\u2013\u206053 of track 1 (\"Anette voice\"). Keeping them writes them beyond the last "
              "fret, where the neck cannot reach them.");
    EXPECT_EQ(window->undoStack.entries.size(), 0u);
    EXPECT_EQ(window->score->document, before);

    struct Case {
        const char* answer;
        bool keptBeyond;  // else shifted down by octaves onto the neck
    };
    // Both answers start from the same document, because each round ends with an undo and an
    // emptied stack.
    for (const Case& test : {Case{"Octave Shift Unplayable Notes", false}, Case{"Keep Beyond the Neck", true}}) {
        transpose(test.answer);
        ASSERT_EQ(window->undoStack.entries.size(), 1u) << test.answer;
        EXPECT_EQ(window->undoStack.entries.back().command->text(), QStringLiteral("Transpose"));
        const QString saved = folder.filePath(QStringLiteral("transposed.gp5"));
        // Notes beyond the last fret must be writable too. The checks below use the reopened file,
        // so they cover what was saved and not just what the window holds.
        ASSERT_NO_THROW(tesk::gp::saveFile(window->score->document, saved, QString(), nullptr)) << test.answer;
        const Json reopened = tesk::gp::readFile(saved);
        EXPECT_EQ(reopened["song"]["tracks"][1], before["song"]["tracks"][1]) << "the other tracks stay";
        const auto notesAfter = build::trackNotes(reopened, 0);
        // Equal sizes, together with finding each old place again below, mean that no place with
        // notes was lost or added.
        ASSERT_EQ(notesAfter.size(), notesBefore.size()) << test.answer;
        for (const auto& [place, notes] : notesBefore) {
            const int bar = std::get<0>(place);
            const auto found = notesAfter.find(place);
            ASSERT_NE(found, notesAfter.end()) << test.answer << " bar " << bar + 1;
            std::multiset<int> expected;
            for (const build::SoundingNote& note : notes)
                expected.insert(note.pitch + 19);
            std::multiset<int> heard;
            for (const build::SoundingNote& note : found->second) {
                heard.insert(note.pitch);
                // A fret above 30 is allowed only in the bars beyond the neck, and there only when
                // the notes were to be kept.
                if (!beyond.count(bar) || !test.keptBeyond) {
                    EXPECT_LE(note.fret, 30) << test.answer << " bar " << bar + 1;
                }
            }
            // Outside those bars both answers must give exactly 19 semitones up. Inside them only
            // the kept notes do; the shifted ones go on to the octave check.
            if (!beyond.count(bar) || test.keptBeyond) {
                EXPECT_EQ(heard, expected) << test.answer << " bar " << bar + 1;
                continue;
            }
            // Shifted by whole octaves: the same notes, lower.
            const auto pitchClasses = [](const std::multiset<int>& pitches) {
                // Pitches an octave apart have the same remainder by 12: 95 and 83 both give 11.
                // As a multiset it also compares how many notes there are.
                std::multiset<int> classes;
                for (const int pitch : pitches)
                    classes.insert(pitch % 12);
                return classes;
            };
            EXPECT_EQ(pitchClasses(heard), pitchClasses(expected)) << test.answer << " bar " << bar + 1;
            // The last element of the sorted set is the highest note, which must lie within the
            // reach of the neck.
            EXPECT_LE(*heard.rbegin(), 94) << test.answer << " bar " << bar + 1;
        }
        window->dispatch(QStringLiteral("Edit_Undo"), QStringLiteral("Undo"));
        EXPECT_EQ(window->score->document, before) << test.answer;
        // The next round expects exactly one entry, so nothing of this one may remain on the
        // stack.
        window->undoStack.clear();
    }
    window->modalRunner.setScript({});
}

}
