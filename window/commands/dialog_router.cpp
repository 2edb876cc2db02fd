/*
 * Sorts a command id into a row and runs the matching callback of Flows. rowOf first asks admitted
 * whether the id belongs here at all and only then looks for its row, so a new id with a flow of
 * its own has to pass both steps. route runs the flow behind the ready check and turns an
 * exception into a message. Its result says whose id it was, not whether the work was done, so
 * true also covers a command that was refused or failed.
 */
#include "window/commands/dialog_router.h"

#include "dialogs/bar/bar_commands.h"
#include "dialogs/effects/effect_commands.h"
#include "dialogs/range/range_commands.h"
#include "model/directions.h"
#include "model/failure_text.h"

#include <QSet>

#include <exception>

namespace tesk::dialogRouter {

namespace {

const QSet<QString>& routerIds()
{
    // Built on the first call and shared from then on; the language makes this initialisation
    // happen once even with several threads.
    static const QSet<QString> ids = [] {
        QSet<QString> all;
        for (const char* id :
             {"BarNotation_DoubleBar", "BarNotation_ForceBreakLine", "BarNotation_PreventBreakLine",
              "BarNotation_ResetLineBreaks", "View_DrumMachine", "Edit_Copy", "Edit_Cut", "Edit_Paste",
              "Transport_Loop", "BarNotation_TripletFeel", "NoteEffect_Harmonic_Artificial",
              "BarNotation_KeySignature", "BarNotation_AlternateEndings", "BarNotation_RepeatOpen",
              "BarNotation_RepeatClose", "Tempo_StartingTempo", "Beat_Text", "Beat_ChordDiagram", "Beat_MixTable",
              "NoteEffect_GraceNote", "NoteEffect_Bend", "BeatEffect_TremoloBar", "NoteEffect_Trill",
              "BeatEffect_Downstroke", "BeatEffect_Upstroke", "Note_SoundDuration", "Tools_Scales",
              "Tools_IntelligentScaleDetection", "Tools_Transpose", "Tools_ModalShift", "Tools_TransposeBars",
              "Tools_LetRingSetup", "Tools_PalmMuteSetup", "Tools_DynamicsSetup",
              "Tools_AutomaticFingerPositioning", "Tools_ArrangeBars", "Track_Insert", "Bar_Clear", "Settings_Midi",
              "Settings_Shortcuts", "File_PrintSetup", "File_PrintPreview"})
            all.insert(QString::fromLatin1(id));
        return all;
    }();
    return ids;
}

// An id that passes here but matches no test in rowOf ends in Row::Later.
bool admitted(const QString& id)
{
    // The bytes stay in a local variable because the string_view below only points at them.
    const QByteArray utf8 = id.toUtf8();
    for (const directions::Sign& sign : directions::signs())
        if (std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())) == sign.commandId)
            return true;
    if (routerIds().contains(id) || id.startsWith(QLatin1String("File_Import_")))
        return true;
    // The MIDI export is the one id with this prefix that is refused; rowOf then gives Row::None
    // and route returns false.
    if (id.startsWith(QLatin1String("File_Export_")))
        return id != QLatin1String("File_Export_MIDI");
    return id == QLatin1String("File_Print");
}

}

Row rowOf(const QString& id)
{
    if (!admitted(id))
        return Row::None;
    if (id == QLatin1String("Edit_Copy") || id == QLatin1String("Edit_Cut") || id == QLatin1String("Edit_Paste"))
        return Row::Clipboard;
    if (id == QLatin1String("View_DrumMachine"))
        return Row::DrumMachine;
    if (id == QLatin1String("Bar_Clear"))
        return Row::ClearBars;
    // Has to stand before the Output test, whose "File_Import_" prefix would take this id as well.
    if (id == QLatin1String("File_Import_MIDI"))
        return Row::ImportMidi;
    if (id == QLatin1String("File_PrintSetup") || id == QLatin1String("File_Print")
        || id == QLatin1String("File_PrintPreview") || id.startsWith(QLatin1String("File_Import_"))
        || id.startsWith(QLatin1String("File_Export_")))
        return Row::Output;
    if (id == QLatin1String("Tempo_StartingTempo"))
        return Row::StartingTempo;
    if (id == QLatin1String("Track_Insert"))
        return Row::TrackInsert;
    if (id == QLatin1String("Beat_MixTable"))
        return Row::MixTable;
    if (id == QLatin1String("Settings_Midi") || id == QLatin1String("Settings_Shortcuts"))
        return Row::Settings;
    if (id == QLatin1String("Transport_Loop"))
        return Row::Loop;
    if (id == QLatin1String("Tools_Scales"))
        return Row::Scales;
    if (id == QLatin1String("Tools_IntelligentScaleDetection"))
        return Row::ScaleDetection;
    if (id == QLatin1String("Tools_ModalShift"))
        return Row::ModalShift;
    // The three handles() functions are asked in this order, and the first that accepts the id
    // decides its row; ids matched above never reach them.
    if (barCommands::handles(id))
        return Row::BarNotation;
    if (effectCommands::handles(id))
        return Row::Effect;
    if (rangeTools::handles(id))
        return Row::RangeTool;
    return Row::Later;
}

bool route(const QString& id, const Flows& flows)
{
    const Row row = rowOf(id);
    if (row == Row::None)
        return false;
    // A missing ready callback counts as not ready. The id is still the router's, so the answer is
    // true although no flow ran.
    if (!flows.ready || !flows.ready())
        return true;
    // A flow that was left unset throws std::bad_function_call when called, which is a
    // std::exception and so reaches failed like an error of the flow itself. ready runs outside
    // this block, so its exceptions go to the caller.
    try {
        switch (row) {
        case Row::Clipboard:
            flows.clipboard(id);
            break;
        case Row::DrumMachine:
            flows.drumMachine();
            break;
        case Row::ClearBars:
            flows.clearBars();
            break;
        case Row::BarNotation:
            flows.barNotation(id);
            break;
        case Row::StartingTempo:
            flows.startingTempo();
            break;
        case Row::Loop:
            flows.loop();
            break;
        case Row::Effect:
            flows.effect(id);
            break;
        case Row::RangeTool:
            flows.rangeTool(id);
            break;
        case Row::Scales:
            flows.scales();
            break;
        case Row::ScaleDetection:
            flows.scaleDetection();
            break;
        case Row::ModalShift:
            flows.modalShift();
            break;
        case Row::ImportMidi:
            flows.importMidi();
            break;
        case Row::Output:
            flows.output(id);
            break;
        case Row::TrackInsert:
            flows.trackInsert();
            break;
        case Row::MixTable:
            flows.mixTable();
            break;
        case Row::Settings:
            flows.settings(id);
            break;
        // None has already returned above; its label here lets the switch name each row.
        case Row::Later:
        case Row::None:
            flows.later(id);
            break;
        }
    } catch (const std::exception& error) {
        flows.failed(failureText(error));
    }
    return true;
}

}
