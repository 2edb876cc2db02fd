// An effect dialog whose effect cannot be built when OK is pressed: the window shows the failure in its "Menu
// command" box and the score stays as it was, with nothing on the undo stack.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "dialogs/effects/effect_dialog_base.h"
#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/failing_allocator.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

using namespace tesk::testing;

TEST(EffectDialogFailure, AnEffectThatCannotBeBuiltShowsMenuCommandAndCommitsNothing)
{
    if (!tesk::testing::allocationsCanFail())
        GTEST_SKIP() << "operator new is the thread sanitizer's here";
    const struct {
        const char* id;
    } cases[] = {{"NoteEffect_Bend"}, {"BeatEffect_TremoloBar"}, {"NoteEffect_GraceNote"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QTemporaryDir folder;
        QStringList messages;
        auto window = quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        ScoreBuilder builder;
        builder.bar().beats(4, beat(duration(4), {note(3, 5)}));
        window->installScore(std::make_shared<tesk::Score>(builder.document()), true);
        window->scorePage->cursorString = 3;
        window->syncViewsToCursor(false);
        const std::string before = window->score->document.dump();
        bool built = false;
        window->modalRunner.setScript([&built](QDialog& dialog) {
            auto* effectDialog = dynamic_cast<EffectDialogBase*>(&dialog);
            ASSERT_NE(effectDialog, nullptr);
            // The dialog opened on no effect, so OK builds one: its first allocation runs out of memory.
            failAllocation(1, 1);
            effectDialog->accept();
            built = allocationFailed();
            stopFailingAllocations();
        });
        window->dispatch(QLatin1String(c.id), QLatin1String(c.id));
        EXPECT_TRUE(built);
        EXPECT_EQ(messages, QStringList({QStringLiteral("Menu command! std::bad_alloc")}));
        EXPECT_EQ(window->score->document.dump(), before);
        EXPECT_EQ(window->undoStack.index, 0);
    }
}

}
