#pragma once
// Which handler a command id reaches: one ordered chain of exact ids and prefixes, the first match winning,
// with the piano roll's and the dialog router's own answers in their place in the chain.
#include <QString>

#include <functional>

namespace tesk::commands {

enum class Handler {
    MetronomeToggle,     // "Transport_Metronome", "Transport_CountDown"
    TempoCoefficient,    // parameter: percent
    NewScore,
    BrowseSongsterr,
    OpenFile,
    TrackCommand,
    TrackProperties,     // parameter: 1 for the instrument page
    PianoRollClipboard,
    SelectAll,
    PianoRollCommand,    // answered "handled" by the piano-roll position or effect handler
    DialogCommand,       // answered "handled" by the dialog router
    ScoreInformation,    // parameter: 1 for the page setup
    Preferences,
    ResetToolbars,
    ForceTupletBracket,
    BeamCommand,
    NotationCommand,
    Multitrack,
    BarCommand,
    TimeSignature,
    LayoutMode,          // text: the layout
    NotePosition,
    DynamicsToChord,
    Dynamic,
    NotationMark,
    NoteEffect,
    WahWah,              // parameter: wah value
    Slide,               // parameter: slide kind
    Articulation,
    BeatQuickEdit,
    TieNote,
    DeadNote,
    Octave,              // parameter: 1..4
    GhostNote,
    SlideInOut,          // parameter: slide kind
    TremoloPicking,      // parameter: duration
    Rhythm,
    Exit,
    Save,                // parameter: 1 for save-as
    VoiceEdit,           // parameter: voice
    GrayInactive,
    MoveVoiceNote,
    CompleteBars,
    NotationVisibility,
    UndoRedo,            // parameter: 1 for redo
    ExportMidi,
    Transport,
    About,
    Navigate,
    BarNavigation,
    Marker,
    TrackNavigation,     // parameter: the track index of a "Track_GoTo" number, else -1
    Appearance,          // text: "Dark", "Light", "System"
    InterfaceSize,       // parameter: icon size
    ToolbarVisibility,   // text: the toolbar's object name
    PanelVisibility,
    AllToolbars,         // parameter: 1 to show
    NotImplemented,
};

struct Route {
    Handler handler = Handler::NotImplemented;
    int parameter = 0;
    QString text;
};

// The state the chain reads and the two handlers that answer whether they took the id (either may be empty).
struct ChainContext {
    bool pianoRollLayout = false;
    std::function<bool(const QString& id)> pianoRollHandles;
    std::function<bool(const QString& id)> dialogHandles;
};

// The handler of a command id; ids that match nothing, and families whose parameter cannot be read, route to
// NotImplemented.
Route routeCommand(const QString& id, const ChainContext& context);

// "Help" for "&Help": the label shown in notices.
QString plainLabel(const QString& label);

// label + " is not implemented yet."
QString notImplementedText(const QString& label);

// The toolbar of a "View_Toolbar_" id's rest ("Trackselector" -> "Toolbar_TrackSelector"), empty when unknown.
QString toolbarForToggle(const QString& rest);

}
