/*
 * The tests hand command ids to routeCommand and compare the handler, parameter and text of the
 * route that comes back. An empty ChainContext shows the plain routing by id; other tests set the
 * piano roll flag or the two callbacks to see how the context changes it. The callbacks note every
 * id they are asked about, so the order of the chain, and the point where it stops, can be checked
 * as well. The last test covers the text shown for a command with no handler.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "window/commands/dispatcher.h"

namespace {

using tesk::commands::Handler;
using tesk::commands::routeCommand;

// The last three fields are the whole route expected for the id. A row with 0 and "" is a check
// too: Fingering_Left3 expects parameter 0, so its digit does not reach the handler this way.
struct RouteCase {
    const char* id;
    Handler handler;
    int parameter;
    const char* text;
};

TEST(CommandChain, EachIdReachesItsHandlerWithItsParameter)
{
    // Numbers in an id are often converted. Tempo_Coefficient025 gives 25, while the bare prefix
    // without digits is NotImplemented. Track_GoTo3 gives the zero-based 2, GoToN gives -1, and
    // GoToX matches nothing. An ending can also have a default: TremoloPicking_2 gives 16 and
    // TremoloPicking_x gives 4.
    const RouteCase cases[] = {
        {"Transport_Metronome", Handler::MetronomeToggle, 0, ""},
        {"Tempo_Coefficient150", Handler::TempoCoefficient, 150, ""},
        {"Tempo_Coefficient025", Handler::TempoCoefficient, 25, ""},
        {"Tempo_Coefficient", Handler::NotImplemented, 0, ""},
        {"File_New", Handler::NewScore, 0, ""},
        {"Track_Instrument", Handler::TrackProperties, 1, ""},
        {"Edit_SelectAll", Handler::SelectAll, 0, ""},
        {"File_PageSetup", Handler::ScoreInformation, 1, ""},
        {"Bar_Clear", Handler::BarCommand, 0, ""},
        {"View_ContinuousPageMode", Handler::LayoutMode, 0, "Parchment"},
        {"View_PianoRoll", Handler::LayoutMode, 0, "PianoRoll"},
        {"Dynamic_ApplyToChord", Handler::DynamicsToChord, 0, ""},
        {"Dynamic_mf", Handler::Dynamic, 0, ""},
        {"Fingering_Left3", Handler::NotationMark, 0, ""},
        {"WahWah_Open", Handler::WahWah, 0, ""},
        {"WahWah_Close", Handler::WahWah, 100, ""},
        {"WahWah_Off", Handler::WahWah, -2, ""},
        {"WahWah_On", Handler::WahWah, -1, ""},
        {"NoteEffect_LegatoSlide", Handler::Slide, 2, ""},
        {"NoteEffect_SlideIntoAbove", Handler::SlideInOut, -2, ""},
        {"NoteEffect_SlideOutUp", Handler::SlideInOut, 4, ""},
        {"Note_15mb", Handler::Octave, 4, ""},
        {"NoteEffect_TremoloPicking_2", Handler::TremoloPicking, 16, ""},
        {"NoteEffect_TremoloPicking_x", Handler::TremoloPicking, 4, ""},
        {"Rhythm_Tuplet_7", Handler::Rhythm, 0, ""},
        {"File_SaveAs", Handler::Save, 1, ""},
        {"Voice_Edit_2", Handler::VoiceEdit, 1, ""},
        {"Edit_Redo", Handler::UndoRedo, 1, ""},
        {"Navigate_FileEnd", Handler::Navigate, 0, ""},
        {"Track_GoTo3", Handler::TrackNavigation, 2, ""},
        {"Track_GoToN", Handler::TrackNavigation, -1, ""},
        {"Track_GoToX", Handler::NotImplemented, 0, ""},
        {"Settings_AppearanceDark", Handler::Appearance, 0, "Dark"},
        {"Settings_Interface100", Handler::InterfaceSize, 16, ""},
        {"Settings_Interface150", Handler::InterfaceSize, 20, ""},
        {"Settings_Interface200", Handler::InterfaceSize, 25, ""},
        {"Settings_InterfaceSize", Handler::InterfaceSize, 25, ""},
        {"View_Toolbar_Trackselector", Handler::ToolbarVisibility, 0, "Toolbar_TrackSelector"},
        {"View_Toolbar_NoteDuration", Handler::NotImplemented, 0, ""},
        {"View_Toolbars_None", Handler::AllToolbars, 0, ""},
        {"Help_Nothing", Handler::NotImplemented, 0, ""},
    };
    for (const RouteCase& c : cases) {
        // The braces make a default context with no callbacks set, so only the id decides the
        // route.
        const auto route = routeCommand(QLatin1String(c.id), {});
        EXPECT_EQ(route.handler, c.handler) << c.id;
        EXPECT_EQ(route.parameter, c.parameter) << c.id;
        EXPECT_EQ(route.text, QLatin1String(c.text)) << c.id;
    }
}

// The same id has two destinations: Edit_SelectAll goes to SelectAll in the table above, but to
// the piano roll's clipboard handler once the layout flag is set.
TEST(CommandChain, ClipboardIdsGoToThePianoRollOnlyInItsLayout)
{
    tesk::commands::ChainContext pianoRoll;
    pianoRoll.pianoRollLayout = true;
    EXPECT_EQ(routeCommand(QStringLiteral("Edit_Copy"), pianoRoll).handler, Handler::PianoRollClipboard);
    EXPECT_EQ(routeCommand(QStringLiteral("Edit_SelectAll"), pianoRoll).handler, Handler::PianoRollClipboard);
    EXPECT_EQ(routeCommand(QStringLiteral("Edit_Copy"), {}).handler, Handler::NotImplemented);
}

TEST(CommandChain, TheDialogRouterTakesWhatItAnswersBeforeTheLaterRows)
{
    QStringList asked;
    tesk::commands::ChainContext context;
    // Refusing every id makes the chain go on, so this callback only proves that it was asked.
    context.pianoRollHandles = [&](const QString& id) {
        asked << QStringLiteral("roll ") + id;
        return false;
    };
    context.dialogHandles = [&](const QString& id) {
        asked << QStringLiteral("dialog ") + id;
        return id == QLatin1String("Bar_Clear");
    };
    EXPECT_EQ(routeCommand(QStringLiteral("Bar_Clear"), context).handler, Handler::DialogCommand);
    EXPECT_EQ(routeCommand(QStringLiteral("Bar_Insert"), context).handler, Handler::BarCommand);
    // File_New is routed before either callback is asked, which is why it is absent from the
    // recorded list below.
    EXPECT_EQ(routeCommand(QStringLiteral("File_New"), context).handler, Handler::NewScore);
    // For each bar command the piano roll is asked first and the dialog router second. Bar_Insert
    // is refused by both and falls through to the bar commands.
    EXPECT_EQ(asked, (QStringList{"roll Bar_Clear", "dialog Bar_Clear", "roll Bar_Insert", "dialog Bar_Insert"}));
}

TEST(CommandChain, TheNoticeDropsEveryMnemonicMarker)
{
    EXPECT_EQ(tesk::commands::notImplementedText(QStringLiteral("&Mix Table")),
              QStringLiteral("Mix Table is not implemented yet."));
    // Both signs of a doubled ampersand are dropped, and the spaces on either side of it stay,
    // hence the two spaces in the expected text.
    EXPECT_EQ(tesk::commands::notImplementedText(QStringLiteral("Save && &Exit")),
              QStringLiteral("Save  Exit is not implemented yet."));
}

}
