// The beat and note effect commands end to end on built scores: the dialog opened on the cursor's beat or note,
// the answer written back as one undo step named after the command, nothing recorded when cancelled or unchanged,
// and undo giving back the document exactly.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "dialogs/effects/effect_commands.h"
#include "dialogs/effects/trill_dialog.h"
#include "dialogs/modal_runner.h"
#include "editing/measure_commit.h"
#include "tests/common/modal_script.h"
#include "tests/editing/edit_host_fixture.h"

#include <functional>

namespace {

using tesk::Json;
using tesk::testing::press;
using tesk::testing::widgetNamed;

// Stands in for the application's action texts, which name the undo steps. The trill label has its
// ampersand inside the word, so a command that strips just a leading one would be caught.
class EffectHost : public tesk::testing::RecordingHost {
public:
    using RecordingHost::RecordingHost;
    QString actionText(const QString& id) const override
    {
        if (id == QLatin1String("BeatEffect_Downstroke"))
            return QStringLiteral("Downstroke (Low to High)");
        if (id == QLatin1String("NoteEffect_Trill"))
            return QStringLiteral("T&rill...");
        return QStringLiteral("&") + id;
    }
};

// Bar 1: a quarter with a note on string 2 at fret 5 (a stroke 96 and a text on the beat), a quarter rest.
Json effectScore()
{
    using namespace tesk::testing;
    Json first = beat(duration(4), {note(2, 5)});
    // Value 96 lies halfway between the slider's 64 and 128 and the direction is 1, so accepting a
    // downstroke changes both members even if the slider is not touched.
    first["effect"]["stroke"] = {{"$type", "BeatStroke"},
                                 {"direction", {{"$enum", "BeatStrokeDirection"}, {"value", 1}}},
                                 {"value", 96}};
    first["text"] = "Intro";
    // Two beats are stored at indices 0 and 1, which makes index 2 the place just past the last
    // beat that the append cases use.
    return ScoreBuilder().bar().beat(first).beat(rest(duration(4))).document();
}

// One row of the table below: where the cursor stands, what the user does in the dialog, how many
// undo steps that leaves and what the beats then hold. The check also runs for rows that record
// nothing, to show that the stored values survived.
struct CommandCase {
    const char* name;
    const char* id;
    // Zero-based index in the voice; 2 stands past the last beat of effectScore.
    int beat;
    // String under the cursor. The note lies on string 2, so 4 gives a cursor with a beat but no
    // note.
    int string;
    std::function<void(QDialog&)> script;  // empty: no dialog may open
    int steps;                             // undo steps recorded
    std::function<void(const Json& beats)> check;
};

// Returns a reference into the live document, so what it shows follows each command and undo; take
// a copy to compare states.
const Json& beatsOf(const tesk::Score& score)
{
    return score.document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
}

// Each row gets a fresh score, host and runner, so no step or cursor carries over. The command is
// run once, then the count of dialogs, the undo index and the beats are checked, and where a step
// was recorded one undo must restore the earlier document.
TEST(EffectCommands, WriteTheDialogsAnswerAsOneUndoStep)
{
    const auto ok = [](QDialog& d) { press(d, QDialogButtonBox::Ok); };
    const CommandCase cases[] = {
        {"stroke 96 opens at 128 and OK writes a downstroke 128", "BeatEffect_Downstroke", 0, 2,
         [](QDialog& d) {
             // Position 0 is 128, the slower neighbour of the stored 96: both 64 and 128 are 32
             // away and the tie goes to the larger value. OK then writes 128, which is why this
             // untouched dialog records a step.
             EXPECT_EQ(widgetNamed<QSlider>(d, "BrushSpeed").value(), 0);
             press(d, QDialogButtonBox::Ok);
         },
         1,
         [](const Json& beats) {
             EXPECT_EQ(beats[0]["effect"]["stroke"]["value"], 128);
             EXPECT_EQ(beats[0]["effect"]["stroke"]["direction"]["value"], 2);
         }},
        {"Clear gives the neutral stroke", "BeatEffect_Downstroke", 0, 2,
         [](QDialog& d) { widgetNamed<QAbstractButton>(d, "EffectClear").click(); }, 1,
         [](const Json& beats) {
             // Clear does not erase the stroke member but writes the neutral stroke, with value
             // and direction both 0, and sets hasRasgueado to false.
             EXPECT_EQ(beats[0]["effect"]["stroke"]["value"], 0);
             EXPECT_EQ(beats[0]["effect"]["stroke"]["direction"]["value"], 0);
             EXPECT_EQ(beats[0]["effect"]["hasRasgueado"], false);
         }},
        {"emptied text gives null", "Beat_Text", 0, 2,
         [](QDialog& d) {
             widgetNamed<QLineEdit>(d, "BeatText").clear();
             press(d, QDialogButtonBox::Ok);
         },
         1, [](const Json& beats) { EXPECT_TRUE(beats[0]["text"].is_null()); }},
        {"untouched text records nothing", "Beat_Text", 0, 2, ok, 0,
         [](const Json& beats) { EXPECT_EQ(beats[0]["text"], "Intro"); }},
        {"cancelled grace note records nothing", "NoteEffect_GraceNote", 0, 2,
         [](QDialog& d) { press(d, QDialogButtonBox::Cancel); }, 0,
         [](const Json& beats) { EXPECT_TRUE(beats[0]["notes"][0]["effect"].value("grace", Json()).is_null()); }},
        {"grace note on the cursor note", "NoteEffect_GraceNote", 0, 2,
         [](QDialog& d) {
             // Without a stored grace note the field starts at the fret of the note under the
             // cursor.
             EXPECT_EQ(widgetNamed<QSpinBox>(d, "GraceFret").value(), 5);
             // String 2 of standard tuning sounds B3 (59): fret 68 reaches MIDI note 127.
             EXPECT_EQ(widgetNamed<QSpinBox>(d, "GraceFret").maximum(), 68);
             press(d, QDialogButtonBox::Ok);
         },
         1, [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0]["effect"]["grace"]["fret"], 5); }},
        {"no note: OK is refused", "NoteEffect_GraceNote", 0, 4, ok, 0,
         [](const Json& beats) { EXPECT_TRUE(beats[0]["notes"][0]["effect"].value("grace", Json()).is_null()); }},
        {"trill on the note", "NoteEffect_Trill", 0, 2,
         [](QDialog& d) {
             // A new trill proposes the fret above the note: 5 + 1 = 6.
             EXPECT_EQ(widgetNamed<QSpinBox>(d, "TrillFret").value(), 6);
             press(d, QDialogButtonBox::Ok);
         },
         1, [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0]["effect"]["trill"]["fret"], 6); }},
        {"harmonic: a new one is a pinch harmonic", "NoteEffect_Harmonic_Artificial", 0, 2, ok, 1,
         [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0]["effect"]["harmonic"]["type"], 4); }},
        {"played duration 150 %", "Note_SoundDuration", 0, 2,
         [](QDialog& d) {
             // The dialog works in whole percent and the document in a factor, so 150 is stored as
             // 1.5.
             widgetNamed<QSpinBox>(d, "NoteDurationPercent").setValue(150);
             press(d, QDialogButtonBox::Ok);
         },
         1, [](const Json& beats) { EXPECT_DOUBLE_EQ(beats[0]["notes"][0]["durationPercent"].get<double>(), 1.5); }},
        {"played duration untouched keeps the stored value", "Note_SoundDuration", 0, 2, ok, 0,
         [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0].value("durationPercent", Json(1.0)), Json(1.0)); }},
        {"past the last beat an unchanged rest is not appended", "BeatEffect_Downstroke", 2, 2,
         [](QDialog& d) { press(d, QDialogButtonBox::Cancel); }, 0,
         [](const Json& beats) { EXPECT_EQ(beats.size(), 2u); }},
        {"past the last beat a stroke appends a rest carrying it", "BeatEffect_Upstroke", 2, 2, ok, 1,
         [](const Json& beats) {
             // The voice held two beats, and the third exists just because the stroke made the
             // empty place worth storing; the cancelled row before this one leaves the size at 2.
             ASSERT_EQ(beats.size(), 3u);
             EXPECT_EQ(beats[2]["effect"]["stroke"]["direction"]["value"], 1);
             EXPECT_EQ(beats[2]["status"]["value"], 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // lastDuration is static and outlives the dialogs, so it is set back for each row;
        // otherwise a trill confirmed earlier would change what a later one writes.
        TrillDialog::lastDuration = 16;
        EffectHost host(effectScore());
        tesk::editing::setPageCursor(host.page(), {0, 0, 0, c.beat, c.string});
        // A full copy, because the command edits the live document and the undo check below
        // compares against the whole of it.
        const Json before = host.score->document;
        tesk::dialogs::ModalRunner runner;
        int opened = 0;
        runner.setScript([&](QDialog& dialog) {
            ++opened;
            if (c.script)
                c.script(dialog);
        });
        int stops = 0;
        std::vector<std::int64_t> auditions;
        tesk::effectCommands::Context context{host, runner, nullptr,
                                              {[&auditions](const Json&, std::int64_t tick) { auditions.push_back(tick); },
                                               [&stops] { ++stops; }},
                                              tesk::testing::duration(4)};
        host.take();
        tesk::effectCommands::run(QString::fromLatin1(c.id), context);
        EXPECT_EQ(opened, c.script ? 1 : 0);
        EXPECT_EQ(host.stack.index, c.steps);
        // Expected of each row, including the cancelled and unchanged ones that record no step.
        EXPECT_TRUE(host.saw("rhythm"));
        c.check(beatsOf(*host.score));
        // A command records one step at most in this table, so a single undo must reach the
        // starting document.
        if (c.steps > 0) {
            host.stack.undo();
            EXPECT_EQ(host.score->document, before);
        }
    }
}

// The host's label is "T&rill...": the mnemonic mark must be dropped from the undo text while the
// dots stay.
TEST(EffectCommands, UndoStepIsNamedAfterTheCommandWithoutAmpersands)
{
    EffectHost host(effectScore());
    tesk::editing::setPageCursor(host.page(), {0, 0, 0, 0, 2});
    tesk::dialogs::ModalRunner runner;
    runner.setScript([](QDialog& d) { press(d, QDialogButtonBox::Ok); });
    tesk::effectCommands::Context context{host, runner, nullptr, {}, tesk::testing::duration(4)};
    tesk::effectCommands::run(QStringLiteral("NoteEffect_Trill"), context);
    ASSERT_EQ(host.stack.index, 1);
    EXPECT_EQ(host.stack.entries.back().command->text(), QStringLiteral("Trill..."));
}

// The first run adds the trill through the dialog and the second finds it on the note and takes it
// off. The dialog count therefore stays at 1 while the undo index reaches 2, as the removal is a
// step of its own. The member is left as null.
TEST(EffectCommands, SecondTrillRemovesItWithoutADialog)
{
    EffectHost host(effectScore());
    tesk::editing::setPageCursor(host.page(), {0, 0, 0, 0, 2});
    tesk::dialogs::ModalRunner runner;
    int opened = 0;
    runner.setScript([&opened](QDialog& d) {
        ++opened;
        press(d, QDialogButtonBox::Ok);
    });
    tesk::effectCommands::Context context{host, runner, nullptr, {}, tesk::testing::duration(4)};
    tesk::effectCommands::run(QStringLiteral("NoteEffect_Trill"), context);
    tesk::effectCommands::run(QStringLiteral("NoteEffect_Trill"), context);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(host.stack.index, 2);
    EXPECT_TRUE(beatsOf(*host.score)[0]["notes"][0]["effect"]["trill"].is_null());
}

// The factor is shown as whole percent: 1.234 gives 123, and 0.055 is 5.5 percent, shown as 6. A
// missing or non-numeric value shows 100, and a huge one such as 1e300 is held at 1000000000 so
// that it fits an int.
TEST(EffectCommands, DurationPercentShownRoundsHalfAwayFromZero)
{
    const struct {
        Json note;
        int shown;
    } cases[] = {{Json::object(), 100}, {Json{{"durationPercent", 1.234}}, 123}, {Json{{"durationPercent", 0.055}}, 6},
                 {Json{{"durationPercent", "x"}}, 100}, {Json{{"durationPercent", 1e300}}, 1000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(tesk::effectCommands::durationPercentShown(c.note), c.shown) << c.note.dump();
}


// Follows one edit through the preview: the changed field starts a timer, its timeout plays a
// trial measure holding the new grace note, and Cancel then leaves the document and the undo stack
// as they were.
TEST(EffectCommands, AChangeIsHeardAtTheBeatsTickAndCancelCommitsNothing)
{
    EffectHost host(effectScore());
    tesk::editing::setPageCursor(host.page(), {0, 0, 0, 0, 2});
    const Json before = host.score->document;
    tesk::dialogs::ModalRunner runner;
    runner.setScript([](QDialog& d) {
        widgetNamed<QSpinBox>(d, "GraceFret").setValue(7);
        auto* timer = d.findChild<QTimer*>(QStringLiteral("EffectPreviewTimer"));
        ASSERT_NE(timer, nullptr);
        // An active timer shows that the edit was noticed and its preview is pending; the sound
        // does not start with the edit itself.
        ASSERT_TRUE(timer->isActive());
        // Stopped before its signal is raised by hand, so that it cannot fire a second time and
        // add another "play" to the calls.
        timer->stop();
        // Runs the connected slots at once instead of waiting for the delay. The timeout signal of
        // QTimer is private and cannot be emitted from here, so it is raised by name through the
        // meta-object.
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        press(d, QDialogButtonBox::Cancel);
    });
    // Both callbacks write to one list, because the order of stops and plays matters and separate
    // counters would lose it.
    std::vector<std::string> calls;
    std::vector<Json> heardGrace;
    tesk::effectCommands::Context context{host, runner, nullptr,
                                          {[&](const Json& measure, std::int64_t tick) {
                                               calls.push_back("play " + std::to_string(tick));
                                               // The measure handed to the preview carries the
                                               // trial value; it is copied out to be compared with
                                               // the document, which must not have it.
                                               heardGrace.push_back(
                                                   measure["voices"][0]["beats"][0]["notes"][0]["effect"]["grace"]);
                                           },
                                           [&calls] { calls.push_back("stop"); }},
                                          tesk::testing::duration(4)};
    tesk::effectCommands::run(QStringLiteral("NoteEffect_GraceNote"), context);
    // Stopped before the dialog, before the preview, on close and after the dialog.
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "stop", "play 960", "stop", "stop"}));
    ASSERT_EQ(heardGrace.size(), 1u);
    EXPECT_EQ(heardGrace[0]["fret"], 7);
    EXPECT_EQ(host.stack.index, 0);
    EXPECT_EQ(host.score->document, before);
}

}
