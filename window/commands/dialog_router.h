#pragma once
// The one routine every dialog command passes: which ids it takes, and for each the flow it runs, behind the
// common guard (a score, no load or save running) and the common failure box. Flows that are not there yet still
// say "… is not implemented yet.".
#include <QString>

#include <functional>

namespace tesk::dialogRouter {

enum class Row {
    None,         // not the router's
    Clipboard,    // "Edit_Copy", "Edit_Cut", "Edit_Paste"
    DrumMachine,  // "View_DrumMachine"
    ClearBars,    // "Bar_Clear"
    BarNotation,  // bar headers at the cursor: double bar, repeats, endings, triplet feel, key, line breaks, signs
    StartingTempo, // "Tempo_StartingTempo"
    Loop,         // "Transport_Loop"
    Effect,       // one beat or note through an effect dialog: text, strokes, grace note, trill, harmonic, bend,
                  // tremolo bar, duration
    RangeTool,    // finger positioning, the let-ring, palm-mute and dynamics selector, transposition
    Scales,       // "Tools_Scales"
    ScaleDetection, // "Tools_IntelligentScaleDetection"
    ModalShift,   // "Tools_ModalShift"
    ImportMidi,   // "File_Import_MIDI"
    Output,       // printing, the printer's page setup, and every import and export but the MIDI import
    TrackInsert,  // "Track_Insert"
    MixTable,     // "Beat_MixTable"
    Settings,     // "Settings_Midi", "Settings_Shortcuts"
    Later,        // a dialog that does not exist yet
};

// The router's row of an id: direction signs, its own list, "File_Import_" ids, "File_Export_" ids except
// "File_Export_MIDI", and "File_Print"; None for every other id.
Row rowOf(const QString& id);

// What the flows need of the window.
struct Flows {
    std::function<bool()> ready;  // a score is there and no load or save runs
    std::function<void(const QString& id)> clipboard;
    std::function<void()> drumMachine;
    std::function<void()> clearBars;
    std::function<void(const QString& id)> barNotation;
    std::function<void()> startingTempo;
    std::function<void()> loop;
    std::function<void(const QString& id)> effect;
    std::function<void(const QString& id)> rangeTool;
    std::function<void()> scales;
    std::function<void()> scaleDetection;
    std::function<void()> modalShift;
    std::function<void()> importMidi;
    std::function<void(const QString& id)> output;
    std::function<void()> trackInsert;
    std::function<void()> mixTable;
    std::function<void(const QString& id)> settings;
    std::function<void(const QString& id)> later;
    // The "Menu command" box for a flow's failure.
    std::function<void(const QString& message)> failed;
};

// True when the id is the router's, whether or not anything was done; a flow's exception goes to `failed`.
bool route(const QString& id, const Flows& flows);

}
