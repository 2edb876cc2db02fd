// The bar range of Transpose and Play Looped opened from the window and typed into as a user types: a first bar
// typed past the last one keeps its number and takes the last bar along, and so does a last bar typed below the
// first one, whether the number is committed by Tab or by OK.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

#include "model/score.h"
#include "tests/common/modal_script.h"
#include "tests/common/pointer_events.h"
#include "tests/model/score_builder.h"
#include "tests/window/event_settling.h"
#include "tests/window/key_events.h"
#include "tests/window/quiet_window.h"
#include "window/main_window.h"

namespace {

namespace build = tesk::testing;

// Twenty-four bars of one quarter note each.
std::shared_ptr<tesk::Score> longScore()
{
    build::ScoreBuilder builder;
    for (int bar = 0; bar < 24; ++bar) {
        builder.bar();
        builder.beats(1, build::beat(build::duration(4), {build::note(2, 5)}));
    }
    return std::make_shared<tesk::Score>(builder.document());
}

struct Typed {
    const char* name;
    bool intoLast;
    const char* keys;
    bool byTab;  // else OK confirms the number still being typed
    int first;
    int last;
};

struct RangeDialogCase {
    const char* command;
    const char* barRange;  // the radio button that lets the bar boxes take keys
    const char* firstBox;
    const char* lastBox;
};

TEST(RangeBoxesWindow, TheBoxTypedInKeepsItsNumberAndTheOtherFollows)
{
    // Both dialogs open with both bar boxes on the cursor's bar, the first one.
    const RangeDialogCase dialogs[] = {
        {"Tools_Transpose", "TransposeBarRange", "FirstBar", "LastBar"},
        {"Transport_Loop", "LoopBarRange", "LoopFirstBar", "LoopLastBar"},
    };
    const Typed typed[] = {
        {"first bar past the last, then Tab", false, "19", true, 19, 19},
        {"first bar past the last, then OK", false, "19", false, 19, 19},
        {"last bar alone", true, "7", true, 1, 7},
    };
    for (const RangeDialogCase& d : dialogs)
        for (const Typed& t : typed) {
            SCOPED_TRACE(std::string(d.command) + ": " + t.name);
            QTemporaryDir folder;
            QStringList messages;
            auto window = build::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
            window->installScore(longScore(), true);
            window->refreshActionStates();
            int first = -1;
            int last = -1;
            window->modalRunner.setScript([&](QDialog& dialog) {
                dialog.show();
                dialog.activateWindow();
                if (!build::pumpEventsUntil([&dialog] { return dialog.isActiveWindow(); }, 5000))
                    return;
                build::widgetNamed<QRadioButton>(dialog, QLatin1String(d.barRange)).click();
                auto& firstBox = build::widgetNamed<QSpinBox>(dialog, QLatin1String(d.firstBox));
                auto& lastBox = build::widgetNamed<QSpinBox>(dialog, QLatin1String(d.lastBox));
                QSpinBox& box = t.intoLast ? lastBox : firstBox;
                box.setFocus();
                box.selectAll();
                for (const char* key = t.keys; *key != '\0'; ++key)
                    build::strokeDigit(&box, *key - '0');
                if (t.byTab) {
                    build::strokeKey(&box, Qt::Key_Tab);
                    first = firstBox.value();
                    last = lastBox.value();
                    dialog.reject();
                    return;
                }
                // A click on OK, which takes the focus from the box as a mouse click does.
                QPushButton* ok = nullptr;
                for (QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
                    if (ok == nullptr)
                        ok = buttons->button(QDialogButtonBox::Ok);
                if (ok == nullptr)
                    return;
                const QPoint centre = ok->rect().center();
                build::sendPointerEvent(ok, centre, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
                build::sendPointerEvent(ok, centre, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
                first = firstBox.value();
                last = lastBox.value();
            });
            window->dispatch(QLatin1String(d.command), QLatin1String(d.command));
            window->modalRunner.setScript({});
            EXPECT_EQ(first, t.first);
            EXPECT_EQ(last, t.last);
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        }
}

}
