/*
 * Holds the fixed vocabulary of the window's interface as three tables of names, one each for
 * commands, menus and toolbars. The span functions hand out a whole table for walking through it,
 * and the test functions look one name up in the same table, so a list and its test cannot drift
 * apart. The tables are constant data built at compile time, which means no set-up call is needed
 * and the spans stay valid for the whole run.
 */
#include "window/commands/command_ids.h"

#include <algorithm>

namespace tesk::ui {

namespace {

// The array takes its size from the list, so a new id needs just its entry. Mind the commas: two
// neighbouring literals without one join into a single string, which compiles and loses both ids.
// An id is matched as a whole, so members of a family stand here one by one; "Track_GoToP" and
// "Track_GoToN" are listed, while "Track_GoTo3" is not and isCommandId answers false for it.
constexpr std::string_view commands[] = {
    // File
    "File_New", "File_Open", "File_Save", "File_SaveAs", "File_ScoreInformation", "File_PageSetup", "File_Print",
    "File_PrintPreview", "File_PrintSetup", "File_Import_MIDI", "File_Export_MIDI", "File_Export_ASCII",
    "File_Export_PDF", "File_Export_PNG", "File_Exit", "Tools_BrowseSongsterr",
    // Edit and cursor movement
    "Edit_Undo", "Edit_Redo", "Edit_Cut", "Edit_Copy", "Edit_Paste", "Edit_SelectAll",
    "Navigate_BarStart", "Navigate_BarEnd", "Navigate_FileStart", "Navigate_FileEnd", "Navigate_SelectBarStart",
    "Navigate_SelectBarEnd", "Navigate_SelectFileStart", "Navigate_SelectFileEnd",
    // Settings
    "Settings_Open", "Settings_Midi", "Settings_Shortcuts", "Settings_AppearanceDark", "Settings_AppearanceLight",
    "Settings_AppearanceSystem", "Settings_Interface100", "Settings_Interface150", "Settings_Interface200",
    // Tracks
    "Track_Insert", "Track_Remove", "Track_MoveUp", "Track_MoveDown", "Track_Properties", "Track_Instrument",
    "Track_First", "Track_Previous", "Track_Next", "Track_Last", "Track_GoToP", "Track_GoToN",
    // Bars
    "Bar_Insert", "Bar_InsertAfter", "Bar_Delete", "Bar_Clear", "Bar_First", "Bar_Previous", "Bar_Next", "Bar_Last",
    "BarNotation_TimeSignature", "BarNotation_KeySignature", "BarNotation_RepeatOpen", "BarNotation_RepeatClose",
    "BarNotation_AlternateEndings", "BarNotation_DoubleBar", "BarNotation_TripletFeel",
    "BarNotation_ForceBreakLine", "BarNotation_PreventBreakLine", "BarNotation_ResetLineBreaks",
    "BarNotation_Coda", "BarNotation_DoubleCoda", "BarNotation_Segno", "BarNotation_SegnoSegno", "BarNotation_Fine",
    "BarNotation_DaCapo", "BarNotation_DaCapoAlCoda", "BarNotation_DaCapoAlDoubleCoda", "BarNotation_DaCapoAlFine",
    "BarNotation_DaSegno", "BarNotation_DaSegnoSegno", "BarNotation_DaSegnoAlCoda",
    "BarNotation_DaSegnoAlDoubleCoda", "BarNotation_DaSegnoSegnoAlCoda", "BarNotation_DaSegnoSegnoAlDoubleCoda",
    "BarNotation_DaSegnoAlFine", "BarNotation_DaSegnoSegnoAlFine", "BarNotation_DaCoda", "BarNotation_DaDoubleCoda",
    // Markers
    "Marker_Insert", "Marker_List", "Marker_Previous", "Marker_Next",
    // Beats and rhythm
    "Beat_Insert", "Beat_Delete", "Beat_CopyBeatToTheEnd", "Beat_Link", "Beat_Text", "Beat_ChordDiagram",
    "Beat_MixTable",
    "Rhythm_Whole", "Rhythm_Half", "Rhythm_Quarter", "Rhythm_Eighth", "Rhythm_Sixteenth", "Rhythm_ThirtySecond",
    "Rhythm_SixtyFourth", "Rhythm_Dotted", "Rhythm_Rest",
    "Rhythm_Tuplet_3", "Rhythm_Tuplet_5", "Rhythm_Tuplet_6", "Rhythm_Tuplet_7", "Rhythm_Tuplet_9",
    "Rhythm_Tuplet_10", "Rhythm_Tuplet_11", "Rhythm_Tuplet_12", "Rhythm_Tuplet_13",
    // Notes
    "Note_Tie", "Note_SoundDuration", "Note_TransposeUpSemitone", "Note_TransposeDownSemitone", "Note_MoveUp",
    "Note_MoveDown", "Note_8va", "Note_8vb", "Note_15ma", "Note_15mb", "Note_ChangeAccidental",
    "Note_AutoDirection", "Note_InvertDirection", "Note_AutoLink", "Note_ForceLink", "Note_BreakLink",
    "Note_BreakSecondaryBeam", "Note_ForceTupletBracket",
    // Note and beat effects
    "NoteEffect_DeadNote", "NoteEffect_GhostNote", "NoteEffect_Accent", "NoteEffect_HeavyAccent",
    "NoteEffect_LetRing", "NoteEffect_PalmMute", "NoteEffect_Staccato", "NoteEffect_Vibrato",
    "NoteEffect_HammerOnPullOff", "NoteEffect_LegatoSlide", "NoteEffect_ShiftSlide", "NoteEffect_SlideIntoBelow",
    "NoteEffect_SlideIntoAbove", "NoteEffect_SlideOutDown", "NoteEffect_SlideOutUp", "NoteEffect_Bend",
    "NoteEffect_GraceNote", "NoteEffect_Trill", "NoteEffect_Harmonic_Natural", "NoteEffect_Harmonic_Artificial",
    "NoteEffect_TremoloPicking_1", "NoteEffect_TremoloPicking_2", "NoteEffect_TremoloPicking_3",
    "BeatEffect_WideVibrato", "BeatEffect_FadeIn", "BeatEffect_PickStroke_Up", "BeatEffect_PickStroke_Down",
    "BeatEffect_Tapping", "BeatEffect_Slap", "BeatEffect_Pop", "BeatEffect_TremoloBar", "BeatEffect_Downstroke",
    "BeatEffect_Upstroke",
    "WahWah_Open", "WahWah_Close", "WahWah_Off", "WahWah_On",
    // Dynamics and fingering
    "Dynamic_ppp", "Dynamic_pp", "Dynamic_p", "Dynamic_mp", "Dynamic_mf", "Dynamic_f", "Dynamic_ff", "Dynamic_fff",
    "Dynamic_ApplyToChord",
    "Fingering_Left0", "Fingering_Left1", "Fingering_Left2", "Fingering_Left3", "Fingering_Left4",
    "Fingering_Right0", "Fingering_Right1", "Fingering_Right2", "Fingering_Right3", "Fingering_Right4",
    // Voices
    "Voice_Edit_1", "Voice_Edit_2", "Voice_GrayInactive", "Voice_MoveNoteToActive",
    // Tempo and transport
    "Tempo_StartingTempo", "Tempo_Coefficient025", "Tempo_Coefficient050", "Tempo_Coefficient075",
    "Tempo_Coefficient100", "Tempo_Coefficient125", "Tempo_Coefficient150", "Tempo_Coefficient175", "Tempo_Coefficient200",
    "Transport_Play", "Transport_PlayFromStart", "Transport_Stop", "Transport_Loop", "Transport_Metronome",
    "Transport_CountDown", "Transport_MidiInput",
    // Tools
    "Tools_CompleteBarsWithRests", "Tools_Scales", "Tools_IntelligentScaleDetection", "Tools_Transpose",
    "Tools_TransposeBars", "Tools_ModalShift", "Tools_LetRingSetup", "Tools_PalmMuteSetup", "Tools_DynamicsSetup",
    "Tools_AutomaticFingerPositioning", "Tools_ArrangeBars",
    // View
    "View_PageMode", "View_ContinuousPageMode", "View_VerticalScreenMode", "View_HorizontalScreenMode",
    "View_PianoRoll", "View_Multitrack", "View_HideStandardNotation", "View_HideTab", "View_Keyboard",
    "View_Fretboard", "View_DrumMachine", "View_Toolbars_All", "View_Toolbars_None", "View_ResetToolbars",
    "View_ClassicButtons", "View_ShowDynamics", "View_Permute",
    "View_Toolbar_Standard", "View_Toolbar_View", "View_Toolbar_Trackselector", "View_Toolbar_Bar",
    "View_Toolbar_Markers", "View_Toolbar_Play", "View_Toolbar_Transposition", "View_Toolbar_BeatDuration",
    "View_Toolbar_Dynamic", "View_Toolbar_Effects", "View_Toolbar_Note", "View_Toolbar_NoteDuration",
    // Help
    "Help_About",
};

// The prefix does not tell a menu from a command. "Settings_Appearance", "Settings_InterfaceSize"
// and "Tempo_Coefficient" are menus here, while "Settings_AppearanceDark", "Settings_Interface100"
// and "Tempo_Coefficient100" are commands. The dispatcher likewise keeps the bare
// "Tempo_Coefficient" out of its tempo row.
constexpr std::string_view menus[] = {
    "Menu_File", "Menu_Edit", "Menu_Track", "Menu_Bar", "Menu_Note", "Menu_Effects", "Menu_Tools", "Menu_View",
    "Menu_Transport", "Menu_Settings", "Menu_Help", "Menu_Export", "Menu_Import", "Menu_Toolbars",
    "Menu_ShowToolbars", "Menu_Markers", "Menu_GoToMarker", "Menu_Voices", "Menu_Dynamic", "Menu_BeatDuration",
    "Menu_Tuplet", "Menu_LeftHandFingering", "Menu_RightHandFingering", "Menu_Slide", "Menu_Wah",
    "Menu_TremoloPicking", "Menu_LineBreaks", "Menu_MusicalDirections", "Menu_Repeats", "Menu_Navigation",
    "Menu_Octave", "Menu_Beaming", "Menu_Harmonics", "Menu_BeatEffects", "Menu_Strokes", "Menu_Layout",
    "Menu_Panels", "Menu_TempoCoefficient",
    "Settings_Appearance", "Settings_InterfaceSize",
    "ToolbarMenu_Slide", "ToolbarMenu_Wah", "ToolbarMenu_MusicalDirections", "ToolbarMenu_LeftHandFingering",
    "ToolbarMenu_RightHandFingering", "Tempo_Coefficient",
};

// Spelling counts down to the case: the toolbar is "Toolbar_TrackSelector", while the command that
// toggles it is "View_Toolbar_Trackselector". toolbarForToggle in the dispatcher translates
// between the two, so renaming a toolbar here means changing its table as well.
constexpr std::string_view toolbars[] = {
    "Toolbar_Standard", "Toolbar_View", "Toolbar_TrackSelector", "Toolbar_Bar", "Toolbar_Markers", "Toolbar_Play",
    "Toolbar_Transposition", "Toolbar_BeatDuration", "Toolbar_Dynamic", "Toolbar_Effects", "Toolbar_Note",
    "Toolbar_Keyboard", "Toolbar_Fretboard", "Toolbar_Percussion",
};

// Compares the entries in turn, so the order of a table does not matter and a repeated entry would
// not change the answer. The whole text has to match, case included; an empty id is in no table
// and gives false. Taking a span lets one search serve tables of different length.
bool contains(std::span<const std::string_view> table, std::string_view id)
{
    return std::find(table.begin(), table.end(), id) != table.end();
}

}

// Points straight into the table, without a copy, and yields the ids in the order they are written
// above.
std::span<const std::string_view> commandIds()
{
    return commands;
}

// The table does not mark which entries are submenus or drop-downs; all come as one flat list.
std::span<const std::string_view> menuIds()
{
    return menus;
}

// The names carry their "Toolbar_" prefix, the same form toolbarForToggle returns.
std::span<const std::string_view> toolbarNames()
{
    return toolbars;
}

// Tells that the id is known, not that it does anything: the dispatcher may still answer it with
// Handler::NotImplemented.
bool isCommandId(std::string_view id)
{
    return contains(commands, id);
}

bool isMenuId(std::string_view id)
{
    return contains(menus, id);
}

// Wants the full name: "Toolbar_Bar" is found, "Bar" is not.
bool isToolbarName(std::string_view name)
{
    return contains(toolbars, name);
}

}
