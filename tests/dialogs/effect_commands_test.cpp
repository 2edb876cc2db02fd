// The beat and note effect commands end to end on built scores: the dialog opened on the cursor's beat or note,
// the answer written back as one undo step named after the command, nothing recorded when cancelled or unchanged,
// and undo giving back the document exactly.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "dialogs/effects/bend_effect_dialog.h"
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

// Bar 1: a quarter with a note on string 2 at fret 5 (a stroke 96 and a text on the beat), a quarter on string
// 3 bent three quarters of a step, a half rest.
Json effectScore()
{
    using namespace tesk::testing;
    Json first = beat(duration(4), {note(2, 5)});
    first["effect"]["stroke"] = {{"$type", "BeatStroke"},
                                 {"direction", {{"$enum", "BeatStrokeDirection"}, {"value", 1}}},
                                 {"value", 96}};
    first["text"] = "Intro";
    Json bent = note(3, 7);
    bent["effect"]["bend"] = {{"$type", "BendEffect"},
                              {"type", {{"$enum", "BendType"}, {"value", 1}}},
                              {"value", 75},
                              {"points", Json::array({{{"$type", "BendPoint"}, {"position", 0}, {"value", 0}, {"vibrato", false}},
                                                      {{"$type", "BendPoint"}, {"position", 6}, {"value", 3}, {"vibrato", false}}})}};
    return ScoreBuilder().bar().beat(first).beat(beat(duration(4), {bent})).beat(rest(duration(2))).document();
}

struct CommandCase {
    const char* name;
    const char* id;
    int beat;
    int string;
    std::function<void(QDialog&)> script;  // empty: no dialog may open
    int steps;                             // undo steps recorded
    std::function<void(const Json& beats)> check;
};

const Json& beatsOf(const tesk::Score& score)
{
    return score.document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"];
}

TEST(EffectCommands, WriteTheDialogsAnswerAsOneUndoStep)
{
    const auto ok = [](QDialog& d) { press(d, QDialogButtonBox::Ok); };
    const CommandCase cases[] = {
        {"stroke 96 opens at 128 and OK writes a downstroke 128", "BeatEffect_Downstroke", 0, 2,
         [](QDialog& d) {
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
             EXPECT_EQ(widgetNamed<QSpinBox>(d, "TrillFret").value(), 6);
             press(d, QDialogButtonBox::Ok);
         },
         1, [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0]["effect"]["trill"]["fret"], 6); }},
        {"harmonic: a new one is a pinch harmonic", "NoteEffect_Harmonic_Artificial", 0, 2, ok, 1,
         [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0]["effect"]["harmonic"]["type"], 4); }},
        {"played duration 150 %", "Note_SoundDuration", 0, 2,
         [](QDialog& d) {
             widgetNamed<QSpinBox>(d, "NoteDurationPercent").setValue(150);
             press(d, QDialogButtonBox::Ok);
         },
         1, [](const Json& beats) { EXPECT_DOUBLE_EQ(beats[0]["notes"][0]["durationPercent"].get<double>(), 1.5); }},
        {"played duration untouched keeps the stored value", "Note_SoundDuration", 0, 2, ok, 0,
         [](const Json& beats) { EXPECT_EQ(beats[0]["notes"][0].value("durationPercent", Json(1.0)), Json(1.0)); }},
        {"Bend and release at 1 1/2 steps on the note", "NoteEffect_Bend", 0, 2,
         [](QDialog& d) {
             widgetNamed<QAbstractButton>(d, "BendPresetButton2").click();
             widgetNamed<QListWidget>(d, "BendAmounts").setCurrentRow(5);
             press(d, QDialogButtonBox::Ok);
         },
         1,
         [](const Json& beats) {
             const Json& bend = beats[0]["notes"][0]["effect"]["bend"];
             EXPECT_EQ(bend["value"], 150);
             EXPECT_EQ(bend["type"]["value"], 2);
             ASSERT_EQ(bend["points"].size(), 3u);
             EXPECT_EQ(bend["points"][1]["position"], 6);
             EXPECT_EQ(bend["points"][1]["value"], 6);
             EXPECT_EQ(bend["points"][2]["value"], 0);
         }},
        {"bend: a curve click on the stored bend keeps its value", "NoteEffect_Bend", 1, 3,
         [](QDialog& d) {
             dynamic_cast<BendEffectDialog&>(d).pointClicked(3, 2, true);
             press(d, QDialogButtonBox::Ok);
         },
         1,
         [](const Json& beats) {
             const Json& bend = beats[1]["notes"][0]["effect"]["bend"];
             EXPECT_EQ(bend["value"], 75);
             ASSERT_EQ(bend["points"].size(), 3u);
             EXPECT_EQ(bend["points"][1], (Json{{"$type", "BendPoint"}, {"position", 3}, {"value", 2}, {"vibrato", true}}));
         }},
        {"bend: untouched records nothing", "NoteEffect_Bend", 1, 3, ok, 0,
         [](const Json& beats) { EXPECT_EQ(beats[1]["notes"][0]["effect"]["bend"]["value"], 75); }},
        {"bend: no note, OK is refused", "NoteEffect_Bend", 0, 4, ok, 0,
         [](const Json& beats) { EXPECT_TRUE(beats[0]["notes"][0]["effect"].value("bend", Json()).is_null()); }},
        {"tremolo bar on the beat, no note needed", "BeatEffect_TremoloBar", 0, 4, ok, 1,
         [](const Json& beats) {
             EXPECT_EQ(beats[0]["effect"]["tremoloBar"]["type"]["value"], 6);
             EXPECT_EQ(beats[0]["effect"]["tremoloBar"]["points"][1]["value"], -4);
         }},
        {"tremolo bar cleared stores null", "BeatEffect_TremoloBar", 0, 2,
         [](QDialog& d) { widgetNamed<QAbstractButton>(d, "EffectClear").click(); }, 0,
         [](const Json& beats) { EXPECT_TRUE(beats[0]["effect"].value("tremoloBar", Json()).is_null()); }},
        {"past the last beat a tremolo bar appends a rest carrying it", "BeatEffect_TremoloBar", 3, 2, ok, 1,
         [](const Json& beats) {
             ASSERT_EQ(beats.size(), 4u);
             EXPECT_EQ(beats[3]["effect"]["tremoloBar"]["type"]["value"], 6);
         }},
        {"past the last beat an unchanged rest is not appended", "BeatEffect_Downstroke", 3, 2,
         [](QDialog& d) { press(d, QDialogButtonBox::Cancel); }, 0,
         [](const Json& beats) { EXPECT_EQ(beats.size(), 3u); }},
        {"past the last beat a stroke appends a rest carrying it", "BeatEffect_Upstroke", 3, 2, ok, 1,
         [](const Json& beats) {
             ASSERT_EQ(beats.size(), 4u);
             EXPECT_EQ(beats[3]["effect"]["stroke"]["direction"]["value"], 1);
             EXPECT_EQ(beats[3]["status"]["value"], 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrillDialog::lastDuration = 16;
        EffectHost host(effectScore());
        tesk::editing::setPageCursor(host.page(), {0, 0, 0, c.beat, c.string});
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
        EXPECT_TRUE(host.saw("rhythm"));
        c.check(beatsOf(*host.score));
        if (c.steps > 0) {
            host.stack.undo();
            EXPECT_EQ(host.score->document, before);
        }
    }
}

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
        ASSERT_TRUE(timer->isActive());
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        press(d, QDialogButtonBox::Cancel);
    });
    std::vector<std::string> calls;
    std::vector<Json> heardGrace;
    tesk::effectCommands::Context context{host, runner, nullptr,
                                          {[&](const Json& measure, std::int64_t tick) {
                                               calls.push_back("play " + std::to_string(tick));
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

TEST(EffectCommands, EveryCurveClickIsHeard)
{
    // The stored bend has the points (0, 0) and (6, 3).
    const struct {
        const char* name;
        int position, value;
        bool right;
        std::size_t points;
        int changedPoint;
        Json changed;
    } cases[] = {
        {"a new point adds a row", 12, 8, false, 3, 2, {{"position", 12}, {"value", 8}, {"vibrato", false}}},
        {"a vibrato toggled keeps the rows", 6, 3, true, 2, 1, {{"position", 6}, {"value", 3}, {"vibrato", true}}},
        {"a point moved keeps the rows", 6, 5, false, 2, 1, {{"position", 6}, {"value", 5}, {"vibrato", false}}},
        {"a point removed drops a row", 6, 3, false, 1, 0, {{"position", 0}, {"value", 0}, {"vibrato", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectHost host(effectScore());
        tesk::editing::setPageCursor(host.page(), {0, 0, 0, 1, 3});
        tesk::dialogs::ModalRunner runner;
        runner.setScript([&c](QDialog& d) {
            auto* timer = d.findChild<QTimer*>(QStringLiteral("EffectPreviewTimer"));
            ASSERT_NE(timer, nullptr);
            ASSERT_FALSE(timer->isActive());
            // The point rows are refilled by a click; the timer hears the table, not the row widgets.
            dynamic_cast<BendEffectDialog&>(d).pointClicked(c.position, c.value, c.right);
            ASSERT_TRUE(timer->isActive());
            timer->stop();
            QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
            press(d, QDialogButtonBox::Cancel);
        });
        std::vector<Json> heard;
        std::vector<std::int64_t> ticks;
        tesk::effectCommands::Context context{host, runner, nullptr,
                                              {[&](const Json& measure, std::int64_t tick) {
                                                   ticks.push_back(tick);
                                                   heard.push_back(measure["voices"][0]["beats"][1]["notes"][0]["effect"]["bend"]);
                                               },
                                               {}},
                                              tesk::testing::duration(4)};
        tesk::effectCommands::run(QStringLiteral("NoteEffect_Bend"), context);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(ticks, (std::vector<std::int64_t>{1920}));
        ASSERT_EQ(heard[0]["points"].size(), c.points);
        Json point = heard[0]["points"][static_cast<std::size_t>(c.changedPoint)];
        point.erase("$type");
        EXPECT_EQ(point, c.changed);
        EXPECT_EQ(host.stack.index, 0);
    }
}

}
