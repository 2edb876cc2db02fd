// The live preview of the effect dialogs (one audition per burst of changes, of a bar copy carrying the effect,
// silence without a note, after the last beat and on close) and the run that refuses OK without a note.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/effects/brush_dialog.h"
#include "dialogs/effects/effect_preview.h"
#include "dialogs/effects/grace_note_dialog.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/modal_runner.h"
#include "tests/common/modal_script.h"

namespace {

using tesk::Json;
using tesk::effects::EffectContext;
using tesk::testing::widgetNamed;

// One request to play: the bar as the player received it and the tick to start from. The bar is
// held by value, so a test can still inspect it once the preview has moved on.
struct Audition {
    Json measure;
    std::int64_t tick = 0;
};

// What the preview player was asked to do, in order: "stop" or "play".
struct PreviewRecorder {
    // Both kinds of call share one list, so a test can check that a stop came before a play. The
    // auditions list grows only on a play, so its indexes count plays, not calls.
    std::vector<std::string> calls;
    std::vector<Audition> auditions;

    // Both callbacks capture this, so the recorder must stay in place for as long as the player
    // may be called.
    tesk::effects::PreviewPlayer player()
    {
        return {[this](const Json& measure, std::int64_t tick) {
                    calls.push_back("play");
                    auditions.push_back({measure, tick});
                },
                [this] { calls.push_back("stop"); }};
    }
};

// One bar of two beats; the first, at tick 960, holds notes on strings 2 and 3, the second on string 2.
std::shared_ptr<EffectContext> previewContext(int beat, int string, bool newBeat = false)
{
    const Json notes = Json::array({{{"string", 2}, {"value", 5}}, {{"string", 3}, {"value", 7}}});
    // The first beat has an empty effect object and the second has no such key at all, so a test
    // can tell that the second beat was left alone by the key still being absent.
    const Json beats = Json::array({{{"start", 960}, {"notes", notes}, {"effect", Json::object()}},
                                    {{"start", 1920}, {"notes", Json::array({{{"string", 2}, {"value", 1}}})}}});
    auto context = std::make_shared<EffectContext>();
    context->workingCopy = {{"song", {{"tracks", Json::array({{{"measures", Json::array({
        {{"voices", Json::array({{{"beats", beats}}})}}})}}})}}}};
    context->cursor = {0, 0, 0, beat, string};
    context->newBeat = newBeat;
    // A new beat is not in the bar yet: it starts at 2880, one step of 960 after the second beat's
    // 1920. Callers pass beat 2 for it, and the conditional here and on the next line keeps
    // beats[2], which does not exist, from being read.
    context->workingBeat = newBeat ? Json{{"start", 2880}} : beats[beat];
    context->selectedNote = newBeat ? -1 : tesk::effects::noteOnString(beats[beat], string);
    return context;
}

// Throws instead of asserting, because the ASSERT macros of GoogleTest work only in functions
// returning void, and a null timer must not be dereferenced.
QTimer& previewTimer(QDialog& dialog)
{
    auto* timer = dialog.findChild<QTimer*>(QStringLiteral("EffectPreviewTimer"));
    if (timer == nullptr)
        throw std::runtime_error("no preview timer");
    return *timer;
}

// Stands in for the wait. Stopping first keeps the real timeout from following as a second one,
// and the direct connection runs the slots before this returns, so results can be checked on the
// next line. It works on an idle timer too, so a test that cares whether a change armed it must
// check isActive() first.
void fire(QTimer& timer)
{
    timer.stop();
    QMetaObject::invokeMethod(&timer, "timeout", Qt::DirectConnection);
}

// An effect dialog whose effect() can be made to fail midway through a test: the flag is read on
// each call, not when the dialog is built.
class ThrowingDialog : public EffectDialogBase {
public:
    ThrowingDialog() : EffectDialogBase(Json(), QStringLiteral("ThrowingDialog"), QStringLiteral("T"), nullptr)
    {
        auto* box = new QSpinBox(this);
        box->setObjectName(QStringLiteral("Amount"));
        content->addWidget(box);
        addEnableCheckBox();
        addPreviewButtons();
    }
    Json effect() const override
    {
        if (failing)
            throw std::runtime_error("cannot build");
        return Json{{"amount", findChild<QSpinBox*>(QStringLiteral("Amount"))->value()}};
    }
    bool failing = false;
};

TEST(EffectPreview, ABurstOfChangesGivesOneAuditionOfTheBarCarryingTheEffect)
{
    const auto context = previewContext(0, 2);
    const Json before = context->workingCopy;
    BrushDialog dialog(Json(), 2, nullptr, false);
    PreviewRecorder recorder;
    QTimer* timer = tesk::effects::installEffectPreview(dialog, "stroke", true, context, recorder.player());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 60);
    EXPECT_FALSE(timer->isActive());

    auto& speed = widgetNamed<QSlider>(dialog, "BrushSpeed");
    // Three changes in a row with no event loop running between them: the timer is armed but
    // cannot fire by itself, so the recorder must still be empty.
    speed.setValue(4);
    speed.setValue(5);
    widgetNamed<QCheckBox>(dialog, "BrushRasgueado").click();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(recorder.calls.empty());

    fire(*timer);
    ASSERT_EQ(recorder.calls, (std::vector<std::string>{"stop", "play"}));
    const Audition& heard = recorder.auditions.front();
    EXPECT_EQ(heard.tick, 960);
    const Json& effect = heard.measure["voices"][0]["beats"][0]["effect"];
    // The slider position is not the stored value: position 5 comes out as 4. The rasgueado flag
    // lands beside the stroke in the beat's effect, not inside it.
    EXPECT_EQ(effect["stroke"]["value"], 4);
    EXPECT_EQ(effect["stroke"]["direction"]["value"], 2);
    EXPECT_EQ(effect["hasRasgueado"], true);
    EXPECT_FALSE(heard.measure["voices"][0]["beats"][1].contains("effect"));
    // The audition changes only its own copy of the bar; the working copy must come out as it went
    // in.
    EXPECT_EQ(context->workingCopy, before);
}

TEST(EffectPreview, NoteEffectsReachEveryNoteOnTheCursorStringOnly)
{
    const auto context = previewContext(0, 3);
    // Calls the bar builder directly, without dialog or timer. The cursor is on string 3, so the
    // effect belongs in notes[1], and notes[0] on string 2 must not gain an effect key.
    const auto bar = tesk::effects::previewBar(*context, "grace", false, Json{{"fret", 9}}, std::nullopt);
    ASSERT_TRUE(bar.has_value());
    const Json& notes = bar->measure["voices"][0]["beats"][0]["notes"];
    EXPECT_FALSE(notes[0].contains("effect"));
    EXPECT_EQ(notes[1]["effect"]["grace"], (Json{{"fret", 9}}));
}

TEST(EffectPreview, NothingPlaysWithoutANoteOrAfterTheLastBeat)
{
    const struct {
        const char* name;
        std::shared_ptr<EffectContext> context;
        bool beatLevel;
    } cases[] = {
        {"no note on the cursor string", previewContext(0, 5), false},
        {"after the last beat, beat effect", previewContext(2, 2, true), true},
        {"after the last beat, note effect", previewContext(2, 2, true), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrushDialog dialog(Json(), 2, nullptr, false);
        PreviewRecorder recorder;
        QTimer* timer = tesk::effects::installEffectPreview(dialog, "stroke", c.beatLevel, c.context,
                                                            recorder.player());
        widgetNamed<QSlider>(dialog, "BrushSpeed").setValue(0);
        fire(*timer);
        // The stop is still sent, so an audition already sounding ends even though no new one
        // follows.
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"stop"}));
    }
}

TEST(EffectPreview, PreviewButtonSendsTheEffectThenNullAndDoesNotArmTheTimer)
{
    BrushDialog dialog(Json(), 1, nullptr, false);
    PreviewRecorder recorder;
    QTimer* timer = tesk::effects::installEffectPreview(dialog, "stroke", true, previewContext(0, 2),
                                                        recorder.player());
    auto& button = widgetNamed<QToolButton>(dialog, "EffectPreview");
    // The first click plays the bar with the effect, the second plays it again with a null stroke.
    // Both act at once, so an armed timer would only repeat what was just heard.
    button.click();
    button.click();
    EXPECT_FALSE(timer->isActive());
    ASSERT_EQ(recorder.auditions.size(), 2u);
    EXPECT_EQ(recorder.auditions[0].measure["voices"][0]["beats"][0]["effect"]["stroke"]["value"], 32);
    EXPECT_TRUE(recorder.auditions[1].measure["voices"][0]["beats"][0]["effect"]["stroke"].is_null());
}

TEST(EffectPreview, GracePreviewSwitchDoesNotArmTheTimerButEachChangeStillDoes)
{
    GraceNoteDialog dialog(Json(), nullptr, 24, 5);
    PreviewRecorder recorder;
    QTimer* timer = tesk::effects::installEffectPreview(dialog, "grace", false, previewContext(0, 2),
                                                        recorder.player());
    // Must come after installEffectPreview, which supplies the preview function being copied here.
    dialog.gracePreview = dialog.preview;
    widgetNamed<QToolButton>(dialog, "GracePreview").click();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(recorder.auditions.size(), 1u);
    // With the grace switch on, a change is heard twice: at once through gracePreview, taking the
    // count from 1 to 2, and again when the armed timer fires, making it 3.
    widgetNamed<QSpinBox>(dialog, "GraceFret").setValue(7);
    EXPECT_EQ(recorder.auditions.size(), 2u);
    EXPECT_TRUE(timer->isActive());
    fire(*timer);
    ASSERT_EQ(recorder.auditions.size(), 3u);
    EXPECT_EQ(recorder.auditions[2].measure["voices"][0]["beats"][0]["notes"][0]["effect"]["grace"]["fret"], 7);
}

TEST(EffectPreview, UncheckedEnableBoxIsHeardWithoutTheEffectAndAFailedPreviewIsDropped)
{
    ThrowingDialog dialog;
    std::vector<Json> seen;
    tesk::effects::installEffectPreview(dialog, "x", true, previewContext(0, 2), {});
    // Replacing the function after the install works because the timer looks up dialog.preview
    // when it fires, so the results land in seen.
    dialog.preview = [&seen](const Json& effect) { seen.push_back(effect); };
    tesk::testing::tick(dialog, "EffectEnabled", false);
    fire(previewTimer(dialog));
    tesk::testing::tick(dialog, "EffectEnabled", true);
    fire(previewTimer(dialog));
    // The unticked box gives a null effect; the ticked one gives amount 0, the value a new spin
    // box starts with.
    EXPECT_EQ(seen, (std::vector<Json>{Json(), Json{{"amount", 0}}}));

    bool closed = false;
    QObject::connect(&dialog, &QDialog::finished, [&closed] { closed = true; });
    dialog.failing = true;
    // The timer and the button both run into the exception. Neither may add to seen, close the
    // dialog or leave a failure behind for throwKeptFailure to raise later.
    fire(previewTimer(dialog));
    widgetNamed<QToolButton>(dialog, "EffectPreview").click();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(closed);
    EXPECT_NO_THROW(tesk::dialogs::throwKeptFailure(dialog));
}

TEST(EffectPreview, ClosingTheDialogStopsThePreview)
{
    for (const bool accepted : {true, false}) {
        BrushDialog dialog(Json(), 2, nullptr, false);
        PreviewRecorder recorder;
        tesk::effects::installEffectPreview(dialog, "stroke", true, previewContext(0, 2), recorder.player());
        if (accepted)
            dialog.accept();
        else
            dialog.reject();
        // Nothing was changed before closing, so the one stop comes from the closing itself,
        // whichever way the dialog ends.
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"stop"})) << accepted;
    }
}

TEST(RunEffectDialog, WithoutANoteOkIsDisabledAndTheHintStandsAboveTheButtons)
{
    for (const bool hasNote : {false, true}) {
        SCOPED_TRACE(hasNote ? "note" : "no note");
        BrushDialog dialog(Json(), 2, nullptr, false);
        tesk::dialogs::ModalRunner runner;
        bool okEnabled = false;
        runner.setScript([&okEnabled](QDialog& shown) {
            // Read inside the script, while the dialog is running. Pressing the disabled button
            // then does nothing, so the run without a note ends unaccepted and returns false.
            okEnabled = shown.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
            tesk::testing::press(shown, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(tesk::effects::runEffectDialog(runner, dialog, hasNote), hasNote);
        EXPECT_EQ(okEnabled, hasNote);
        auto* hint = dialog.findChild<QLabel*>(QStringLiteral("EffectNoNoteHint"));
        if (hasNote) {
            EXPECT_EQ(hint, nullptr);
            continue;
        }
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), QStringLiteral("Select a note on the score to apply this effect."));
        EXPECT_TRUE(hint->wordWrap());
        auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
        ASSERT_NE(layout, nullptr);
        // The button box is the last item of the layout, so count() - 2 is the place directly
        // above it.
        EXPECT_EQ(layout->indexOf(hint), layout->count() - 2);
    }
}

TEST(DispatcherDialogPieces, SpinBoxLabelAndButtonBox)
{
    // The widgets are made without a parent, so the test has to own them.
    std::unique_ptr<QSpinBox> box(tesk::effects::makeSpinBox("NoteDurationPercent", 5, 9999, 100));
    EXPECT_EQ(box->objectName(), QStringLiteral("NoteDurationPercent"));
    EXPECT_EQ(box->minimum(), 5);
    EXPECT_EQ(box->maximum(), 9999);
    EXPECT_EQ(box->value(), 100);
    std::unique_ptr<QLabel> label(tesk::effects::makeWrappedLabel(QStringLiteral("Played duration")));
    EXPECT_TRUE(label->wordWrap());

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    QDialogButtonBox* buttons = tesk::dialogs::addButtonBox(&dialog, layout);
    EXPECT_EQ(layout->indexOf(buttons), 0);
    // The click alone must accept the dialog, which shows that addButtonBox also connects the
    // buttons; exec() is never called.
    buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}
