/*
 * Maps a command id to a Route: the handler meant for it, with a number and a text. Nothing is
 * carried out here; the Route is only returned. routeCommand tests its own rows first, then asks
 * the two predicates of the context, and passes what is left to laterRow. The first match wins, so
 * the order of the tests is part of the behaviour, above all where a whole id stands before a
 * prefix that would match it too. An id that matches nothing gets Handler::NotImplemented.
 */
#include "window/commands/dispatcher.h"

#include <array>
#include <initializer_list>

namespace tesk::commands {

namespace {

bool oneOf(const QString& id, std::initializer_list<const char*> ids)
{
    for (const char* candidate : ids)
        if (id == QLatin1String(candidate))
            return true;
    return false;
}

// The position in the list is the result, so callers that use it as a table index or a parameter
// depend on the order of their list; -1 means the id is not in it.
int indexIn(const QString& id, std::initializer_list<const char*> ids)
{
    int index = 0;
    for (const char* candidate : ids) {
        if (id == QLatin1String(candidate))
            return index;
        ++index;
    }
    return -1;
}

Route route(Handler handler, int parameter = 0, QString text = {})
{
    return Route{handler, parameter, std::move(text)};
}

struct ToolbarName {
    const char* key;
    const char* name;
};

// The key is the end of a "View_Toolbar_" id, the name the end of the toolbar's object name; they
// differ only for "Trackselector". The count has to follow the rows: too many do not compile, and
// too few leave entries with null pointers at the end.
constexpr std::array<ToolbarName, 13> toolbarNames{{
    {"Standard", "Standard"},
    {"View", "View"},
    {"Trackselector", "TrackSelector"},
    {"Bar", "Bar"},
    {"Markers", "Markers"},
    {"Play", "Play"},
    {"Transposition", "Transposition"},
    {"BeatDuration", "BeatDuration"},
    {"Beaming", "Beaming"},
    {"Voices", "Voices"},
    {"Dynamic", "Dynamic"},
    {"Effects", "Effects"},
    {"Note", "Note"},
}};

// Rows that come after the piano-roll and dialog answers.
Route laterRow(const QString& id)
{
    if (oneOf(id, {"File_ScoreInformation", "File_PageSetup"}))
        return route(Handler::ScoreInformation, id == QLatin1String("File_PageSetup") ? 1 : 0);
    if (id == QLatin1String("Settings_Open"))
        return route(Handler::Preferences);
    if (id == QLatin1String("View_ResetToolbars"))
        return route(Handler::ResetToolbars);
    if (id == QLatin1String("Note_ForceTupletBracket"))
        return route(Handler::ForceTupletBracket);
    if (oneOf(id, {"Note_AutoLink", "Note_ForceLink", "Note_BreakLink", "Note_BreakSecondaryBeam"}))
        return route(Handler::BeamCommand);
    if (oneOf(id, {"Note_ChangeAccidental", "Note_AutoDirection", "Note_InvertDirection"}))
        return route(Handler::NotationCommand);
    if (id == QLatin1String("View_Multitrack"))
        return route(Handler::Multitrack);
    if (oneOf(id, {"Bar_Insert", "Bar_InsertAfter", "Bar_Delete", "Bar_Clear"}))
        return route(Handler::BarCommand);
    if (id == QLatin1String("BarNotation_TimeSignature"))
        return route(Handler::TimeSignature);
    // The ids and the texts below run in parallel: "View_VerticalScreenMode" is at 2 and gets
    // "Vertical". A new layout goes at the same place in both lists.
    const int layout = indexIn(id, {"View_PageMode", "View_ContinuousPageMode", "View_VerticalScreenMode",
                                    "View_HorizontalScreenMode", "View_PianoRoll"});
    if (layout >= 0) {
        static constexpr std::array<const char*, 5> layouts{"Page", "Parchment", "Vertical", "Horizontal", "PianoRoll"};
        return route(Handler::LayoutMode, 0, QLatin1String(layouts[static_cast<std::size_t>(layout)]));
    }
    if (oneOf(id, {"Note_TransposeUpSemitone", "Note_TransposeDownSemitone", "Note_MoveUp", "Note_MoveDown"}))
        return route(Handler::NotePosition);
    // Has to come before the "Dynamic_" prefix, which would match this id too.
    if (id == QLatin1String("Dynamic_ApplyToChord"))
        return route(Handler::DynamicsToChord);
    if (id.startsWith(QLatin1String("Dynamic_")))
        return route(Handler::Dynamic);
    if (id.startsWith(QLatin1String("Fingering_")) || oneOf(id, {"BeatEffect_Tapping", "BeatEffect_Slap", "BeatEffect_Pop"}))
        return route(Handler::NotationMark);
    if (oneOf(id, {"NoteEffect_HammerOnPullOff", "NoteEffect_PalmMute", "NoteEffect_Staccato", "NoteEffect_Vibrato",
                   "BeatEffect_WideVibrato", "BeatEffect_FadeIn", "BeatEffect_PickStroke_Up",
                   "BeatEffect_PickStroke_Down", "NoteEffect_Harmonic_Natural"}))
        return route(Handler::NoteEffect);
    // Open gives 0, Close 100 and Off -2; whatever else starts with the prefix, "WahWah_On" among
    // it, gets -1.
    if (id.startsWith(QLatin1String("WahWah_"))) {
        const int value = id == QLatin1String("WahWah_Open") ? 0 : id == QLatin1String("WahWah_Close") ? 100
                        : id == QLatin1String("WahWah_Off")  ? -2 : -1;
        return route(Handler::WahWah, value);
    }
    if (oneOf(id, {"NoteEffect_LegatoSlide", "NoteEffect_ShiftSlide"}))
        return route(Handler::Slide, id == QLatin1String("NoteEffect_LegatoSlide") ? 2 : 1);
    if (oneOf(id, {"NoteEffect_Accent", "NoteEffect_HeavyAccent", "NoteEffect_LetRing"}))
        return route(Handler::Articulation);
    if (oneOf(id, {"Beat_CopyBeatToTheEnd", "Beat_Link"}))
        return route(Handler::BeatQuickEdit);
    if (id == QLatin1String("Note_Tie"))
        return route(Handler::TieNote);
    if (id == QLatin1String("NoteEffect_DeadNote"))
        return route(Handler::DeadNote, 88);
    // The order of this list sets the parameter: 1 for "Note_8va", 2 for "Note_15ma", 3 for
    // "Note_8vb" and 4 for "Note_15mb".
    const int octave = indexIn(id, {"Note_8va", "Note_15ma", "Note_8vb", "Note_15mb"});
    if (octave >= 0)
        return route(Handler::Octave, octave + 1);
    if (id == QLatin1String("NoteEffect_GhostNote"))
        return route(Handler::GhostNote, 79);
    const int slide = indexIn(id, {"NoteEffect_SlideIntoBelow", "NoteEffect_SlideIntoAbove", "NoteEffect_SlideOutDown",
                                   "NoteEffect_SlideOutUp"});
    if (slide >= 0) {
        // Indexed by the position above, so "NoteEffect_SlideIntoAbove" at 1 gives -2 and
        // "NoteEffect_SlideOutDown" at 2 gives 3. The values stay clear of the 1 and 2 of the
        // shift and legato slides.
        static constexpr std::array<int, 4> kinds{-1, -2, 3, 4};
        return route(Handler::SlideInOut, kinds[static_cast<std::size_t>(slide)]);
    }
    if (id.startsWith(QLatin1String("NoteEffect_TremoloPicking_"))) {
        const QChar last = id.back();
        // isDigit also accepts digits of other scripts, so the limit of 128 keeps the subtraction
        // within 0 to 9.
        const int n = last.isDigit() && last.unicode() < 128 ? last.unicode() - '0' : 0;
        // The ids ending in 1, 2 and 3 give 8, 16 and 32; an ending that is no digit counts as 0
        // and gives 4.
        return route(Handler::TremoloPicking, 1 << (n + 2));
    }
    if (id.startsWith(QLatin1String("Rhythm_Tuplet_"))
        || oneOf(id, {"Beat_Insert", "Beat_Delete", "Rhythm_Whole", "Rhythm_Half", "Rhythm_Quarter", "Rhythm_Eighth",
                      "Rhythm_Sixteenth", "Rhythm_ThirtySecond", "Rhythm_SixtyFourth", "Rhythm_Dotted", "Rhythm_Rest"}))
        return route(Handler::Rhythm);
    if (id == QLatin1String("File_Exit"))
        return route(Handler::Exit);
    if (oneOf(id, {"File_Save", "File_SaveAs"}))
        return route(Handler::Save, id == QLatin1String("File_SaveAs") ? 1 : 0);
    if (oneOf(id, {"Voice_Edit_1", "Voice_Edit_2"}))
        return route(Handler::VoiceEdit, id.endsWith(QLatin1Char('1')) ? 0 : 1);
    if (id == QLatin1String("Voice_GrayInactive"))
        return route(Handler::GrayInactive);
    if (id == QLatin1String("Voice_MoveNoteToActive"))
        return route(Handler::MoveVoiceNote);
    if (id == QLatin1String("Tools_CompleteBarsWithRests"))
        return route(Handler::CompleteBars);
    if (oneOf(id, {"View_HideStandardNotation", "View_HideTab"}))
        return route(Handler::NotationVisibility);
    if (oneOf(id, {"Edit_Undo", "Edit_Redo"}))
        return route(Handler::UndoRedo, id == QLatin1String("Edit_Redo") ? 1 : 0);
    if (id == QLatin1String("File_Export_MIDI"))
        return route(Handler::ExportMidi);
    if (oneOf(id, {"Transport_Play", "Transport_PlayFromStart", "Transport_Stop"}))
        return route(Handler::Transport);
    if (id == QLatin1String("Help_About"))
        return route(Handler::About);
    if (id.startsWith(QLatin1String("Navigate_")))
        return route(Handler::Navigate);
    if (oneOf(id, {"Bar_First", "Bar_Last", "Bar_Previous", "Bar_Next"}))
        return route(Handler::BarNavigation);
    if (oneOf(id, {"Marker_Insert", "Marker_Previous", "Marker_Next", "Marker_List"}))
        return route(Handler::Marker);
    // These go before the "Track_GoTo" prefix: "P" and "N" are no numbers, and the row below would
    // answer them with NotImplemented.
    if (oneOf(id, {"Track_GoToP", "Track_Previous", "Track_GoToN", "Track_Next", "Track_First", "Track_Last"}))
        return route(Handler::TrackNavigation, -1);
    if (id.startsWith(QLatin1String("Track_GoTo"))) {
        bool ok = false;
        // The prefix is 10 characters long: "Track_GoTo3" leaves "3" and becomes index 2.
        const int number = id.mid(10).toInt(&ok, 10);
        return ok ? route(Handler::TrackNavigation, number - 1) : route(Handler::NotImplemented);
    }
    if (id.startsWith(QLatin1String("Settings_Appearance")))
        return route(Handler::Appearance, 0, id.mid(19));
    if (id.startsWith(QLatin1String("Settings_Interface"))) {
        // An ending other than 100 or 150 gives 25, so "Settings_Interface200" lands there.
        const int size = id.endsWith(QLatin1String("100")) ? 16 : id.endsWith(QLatin1String("150")) ? 20 : 25;
        return route(Handler::InterfaceSize, size);
    }
    // "View_Toolbars_All" does not match because of its "s" before the underscore. After the 13
    // characters of the prefix "Trackselector" is left, which becomes "Toolbar_TrackSelector".
    if (id.startsWith(QLatin1String("View_Toolbar_"))) {
        const QString toolbar = toolbarForToggle(id.mid(13));
        return toolbar.isEmpty() ? route(Handler::NotImplemented) : route(Handler::ToolbarVisibility, 0, toolbar);
    }
    if (oneOf(id, {"View_Fretboard", "View_Keyboard"}))
        return route(Handler::PanelVisibility);
    if (oneOf(id, {"View_Toolbars_All", "View_Toolbars_None"}))
        return route(Handler::AllToolbars, id.endsWith(QLatin1String("All")) ? 1 : 0);
    return route(Handler::NotImplemented);
}

}

Route routeCommand(const QString& id, const ChainContext& context)
{
    if (oneOf(id, {"Transport_Metronome", "Transport_CountDown"}))
        return route(Handler::MetronomeToggle);
    // The bare "Tempo_Coefficient" is the name of a menu and carries no number. Behind the 17
    // characters of the prefix "025" is read in base 10 and gives 25; text that is no number gives
    // 0.
    if (id.startsWith(QLatin1String("Tempo_Coefficient")) && id != QLatin1String("Tempo_Coefficient"))
        return route(Handler::TempoCoefficient, id.mid(17).toInt());
    if (id == QLatin1String("File_New"))
        return route(Handler::NewScore);
    if (id == QLatin1String("Tools_BrowseSongsterr"))
        return route(Handler::BrowseSongsterr);
    if (id == QLatin1String("File_Open"))
        return route(Handler::OpenFile);
    if (oneOf(id, {"Track_Remove", "Track_MoveUp", "Track_MoveDown"}))
        return route(Handler::TrackCommand);
    if (oneOf(id, {"Track_Properties", "Track_Instrument"}))
        return route(Handler::TrackProperties, id == QLatin1String("Track_Instrument") ? 1 : 0);
    // In the piano-roll layout these four are settled before the predicates are asked. Elsewhere
    // "Edit_SelectAll" goes to the next row, while copy, cut and paste go on to the predicates and
    // have no row in laterRow.
    if (context.pianoRollLayout && oneOf(id, {"Edit_Copy", "Edit_Cut", "Edit_Paste", "Edit_SelectAll"}))
        return route(Handler::PianoRollClipboard);
    if (id == QLatin1String("Edit_SelectAll"))
        return route(Handler::SelectAll);
    // A predicate that was not set is passed over. The piano roll is asked first and so wins an id
    // that both would take.
    if (context.pianoRollHandles && context.pianoRollHandles(id))
        return route(Handler::PianoRollCommand);
    if (context.dialogHandles && context.dialogHandles(id))
        return route(Handler::DialogCommand);
    return laterRow(id);
}

QString plainLabel(const QString& label)
{
    QString text = label;
    // Every "&" goes, a doubled one included, so "&Save" becomes "Save" and "Cut && Paste" loses
    // both marks.
    text.remove(QLatin1Char('&'));
    return text;
}

QString notImplementedText(const QString& label)
{
    return plainLabel(label) + QStringLiteral(" is not implemented yet.");
}

QString toolbarForToggle(const QString& rest)
{
    for (const ToolbarName& entry : toolbarNames)
        if (rest == QLatin1String(entry.key))
            return QStringLiteral("Toolbar_") + QLatin1String(entry.name);
    // An empty name means no such toolbar; laterRow turns that into NotImplemented.
    return {};
}

}
