#pragma once
// The program's one window: it owns the preferences, the score shown, the undo history and every view, builds
// its interface from "ui.json", and turns every command into its handler.
#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/patch_library.h"
#include "app/preferences.h"
#include "chords/playing_chord.h"
#include "instruments/chord_definition.h"
#include "dialogs/bar/bar_commands.h"
#include "dialogs/effects/effect_commands.h"
#include "dialogs/modal_runner.h"
#include "dialogs/range/range_commands.h"
#include "editing/bar_insertion.h"
#include "editing/entry_state.h"
#include "editing/effects/note_position.h"
#include "editing/memory_undo_stack.h"
#include "editing/status_account.h"
#include "model/json.h"
#include "playback/input/midi_chord_entry.h"
#include "playback/input/midi_input.h"
#include "pianoroll/piano_roll_edit.h"
#include "panels/displayed_notes.h"
#include "panels/panel_sync.h"
#include "playback/main_playback.h"
#include "playback/player/player.h"
#include "window/commands/dispatcher.h"
#include "window/commands/refresh_batch.h"
#include "window/interface/interface_state.h"
#include "window/files/new_score.h"
#include "window/files/score_files.h"
#include "window/files/score_installation.h"
#include "window/interface/theme.h"
#include "window/interface/toolbar_dock.h"
#include "window/tracks/track_commands.h"
#include "window/sound/preview_failure_notice.h"
#include "window/status/track_overview.h"

class QDialog;
class QIcon;
class QLabel;
class QMenu;
class QPoint;
class QSplitter;
class QStackedWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolBar;
class PianoRollView;
class FretboardPanel;
class KeyboardPanel;
class TrackLabelGutter;
class ScorePage;
class WindowEditHost;
class ScoreScrollArea;

namespace tesk {
class Score;
struct Track;
}
namespace tesk::panels {
class PercussionPads;
}

class MainWindow : public ToolbarDockHost {
public:
    using Selection = tesk::installation::Selection;

    // Throws "Tesk music font is missing" when the assets folder has no usable music font, and the patch
    // library's error when its General MIDI file is missing.
    explicit MainWindow(QString settingsPath);
    // As above with an explicit assets folder ending in "/".
    MainWindow(QString settingsPath, QString assetsDirectory);
    ~MainWindow() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Commands.
    void dispatch(const QString& id, const QString& label);
    void showNotImplemented(const QString& label);
    bool isActionChecked(const QString& id) const;
    // Recomputes the state of every action now.
    void refreshActionStates();
    // Runs after every recomputation of the action states.
    std::function<void()> actionStatesRefreshed;

    // Navigation: the cursor moves and the views follow it.
    // Runs a "Navigate_", "Bar_", "Marker_Previous"/"Marker_Next" or "Track_" navigation id; false when the id
    // is none of them.
    bool navigationCommand(const QString& id);
    void navigate(const QString& id);
    void goToBar(int bar, bool fromStart);
    void setCursorBar(int bar);
    void selectTrack(int track);
    void centerViewOnCursor();
    void centerCursorSystem();
    void keepCursorInView();
    // Brings the cursor's system into view vertically, with its page's top (the title block on the first page)
    // when the system is the first of its page and both fit.
    void showCursorSystem();
    void syncViewsToCursor(bool scrollToCursor);
    // The semitones a track's pitches are shown transposed by (0 for an index the score lacks).
    int scoreTransposition(int track) const;

    // The chord at the cursor or over the range (chords/chord_recognition.h on the window's score); none without
    // a score.
    std::optional<tesk::chords::Definition> recognizeChord(std::int64_t first, std::int64_t last, bool range) const;
    std::optional<tesk::chords::Definition> detectChord(std::int64_t first, std::int64_t last, bool range) const;
    std::optional<int> powerChordThird(std::int64_t tick, int root) const;
    // The chord label's ticks: the range selection's anchors (range true), else the cursor tick twice.
    struct ChordTicks {
        std::int64_t first = 0;
        std::int64_t last = 0;
        bool range = false;
    };
    ChordTicks chordLabelTicks() const;
    // The chord label timer's body: the chord at the cursor, while the player is stopped and no drag runs.
    void updateChordLabel();
    // While the main player runs: the chord sounding at the played score tick, smoothed by the tracker.
    void updatePlayingChordLabel(std::int64_t tick);
    // Forgets what the live label heard and showed, so that the next update rewrites it.
    void resetPlayingChordLabel();

    // Recent scores and folders.
    QStringList recentScores() const;
    void rememberRecentScore();
    void setLastFolder(const QString& path);
    QString lastFolder() const;
    void rebuildRecentMenu(QMenu* menu);
    void openRecentScore(const QString& path);

    // Scores.
    void newScore();
    bool promptSaveChanges(std::function<void()> continuation);
    void installScore(std::shared_ptr<tesk::Score> next, bool reset);
    void installEditedScore(std::shared_ptr<tesk::Score> next, const Selection& selection);
    // The live score's tracks changed in place and the page is laid out: the track views follow the page cursor.
    void showChangedTracks(bool countChanged);
    // Starts opening the path in the background; the outcome arrives in loadFinished.
    void load(const QString& path, bool rememberFolder);
    void loadFinished();
    // Opens the last score at start-up, unless a score was already asked for or the blank one was edited.
    void reopenLastScore();
    // The "File_Open" command: asks for a file and opens it.
    void openScoreFile();
    // "Tools_BrowseSongsterr": the tab browser, then the song it saved.
    void browseSongsterr();
    void saveScore(bool saveAs);
    // Starts saving the score to the path in the background; the outcome arrives in saveFinished.
    void saveTo(const QString& path);
    // Before a save: the mix-table changes left between beats, which a .gp5 file cannot hold, are listed in a
    // question that says what each answer keeps, and placed on beats as the user answers into placedForSave, which
    // the save writes and which becomes one undo step once it is written. False when the user cancels.
    bool placeOffBeatChangesForSave();
    void saveFinished();
    void showSaveFailure(const QString& message, const tesk::Json& details);
    void updateWindowTitle();
    // Undo, redo and the file actions, then every other action.
    void updateEditActions();
    void updateStatusBar();
    // Shows an account in the status bar: the fullest of its lines that the bar holds whole, all of it in the tool tip.
    void showStatusAccount(const tesk::editing::StatusAccount& account);

    // Edit commits: each records one undo step and brings the views along (the commit functions of editing/).
    void commitSingleMeasure(const QString& label, int track, int bar, tesk::Json measure, const Selection& after,
                             bool audition);
    void applyMeasure(int track, int bar, const tesk::Json& measure, bool relayout, bool audition);
    void commitDocument(const QString& label, tesk::Json document, const Selection& after);
    tesk::Json trackWorkingCopy() const;
    void commitHeaders(const QString& label, std::map<int, tesk::Json> headers);
    void commitStartingTempo(const tesk::Json& tempo);
    void commitInsertBar(const QString& label, int position, int templateBar, const Selection& after,
                         std::optional<tesk::editing::MeasureReplacement> replacement);
    tesk::editing::EditHost& edits();

    // The dialog command router: true when the id is one of its own, whether or not anything changed.
    bool dialogCommand(const QString& id);
    // "Edit_Copy", "Edit_Cut" and "Edit_Paste" on the score page; failures throw their sentence.
    void clipboardCommand(const QString& id);
    // Reads the kind of the clipboard's packet again, for the paste availability.
    void refreshClipboardKind();
    // "Settings_Midi": the output and delay of each of the four ports with a sample note, stored when accepted; the
    // preview player is stopped afterwards in every case. Throws when the settings file cannot be written.
    void audioSettingsCommand();
    // "Settings_Shortcuts": every command's shortcut, applied and stored when accepted.
    void shortcutsCommand();

    // Bar headers, the starting tempo, the loop and the section markers (their flows in dialogs/bar/).
    tesk::barCommands::Context barCommandContext();
    tesk::effectCommands::Context effectCommandContext();
    void changeTimeSignature();
    void startingTempoCommand();
    // After the tempo dialog's "Mix Table" link: the cursor to the voice-1 beat sounding where it stood, then the
    // mix table.
    void jumpToMixTable();
    void loopCommand();
    // The page's loop display from loopSettings.
    void showLoopOnPage();
    void editMarker(int bar);
    void showMarkersList();
    // The range tools (their flows in dialogs/range/): transposition, finger positioning, the string selector and
    // "Tools_CompleteBarsWithRests", whose failures show the "Menu command" box.
    tesk::rangeTools::Context rangeToolContext();
    void completeBarsWithRests();
    // Effect, notation and position commands and the quick edits of the cursor beat (editing/effects).
    void noteEffectCommand(const QString& id);
    void articulationCommand(const QString& id);
    void notationMarkCommand(const QString& id);
    void slideCommand(int code);
    void octaveCommand(int value);
    void tremoloPickingCommand(int value);
    void wahCommand(int value);
    void forceTupletBracketCommand();
    void beamCommand(const QString& id);
    void notationCommand(const QString& id);
    void notePositionCommand(const QString& id);
    tesk::editing::PositionTarget notePositionTarget(const QString& id);
    // "Beat_Link" and "Beat_CopyBeatToTheEnd".
    void beatQuickEdit(const QString& id);
    void tieNoteCommand();
    void switchVoice(int voice);
    void selectAll();

    // Bar, track and voice commands.
    void barCommand(const QString& id);
    void trackCommand(const QString& id);
    // "Track_Properties" (false) and "Track_Instrument" (true) on the current track, and "Track_Insert".
    void trackProperties(bool instrumentOnly);
    void insertTrackCommand();
    tesk::trackCommands::Context trackCommandContext();
    // After a track was inserted at the index, the multitrack exclusions keep naming the same tracks.
    void shiftExcludedTracks(int inserted);
    // Track list double clicks: the properties, the port, a channel menu or the instrument of the row's track.
    void trackCellDoubleClicked(int row, int column);
    void chooseTrackPort(int row);
    void chooseTrackChannel(int row, bool effect);
    void editTrackInstrument(int row);
    void moveVoiceNote();

    // Keyboard tab entry and the rhythm and dynamic commands (editing/). editSelection throws the rest filler's
    // and the commits' failures; its callers show them.
    void editSelection(int key, Qt::KeyboardModifiers modifiers);
    void extendSelection(int key, bool bars);
    void rhythmCommand(const QString& id);
    void dynamicCommand(const QString& id);
    // The score page's key callback: a failure is shown in the status bar, and the keys stay with the score.
    void scoreKeyPressed(int key, Qt::KeyboardModifiers modifiers);
    // "Add Note" of the context menu: the fret enters through the digit key's road; refused over a range.
    void enterContextFret(int fret);
    // The "DeleteSelectedNotes" shortcut: the range's beats through the Delete key of tab entry.
    void deleteSelectedNotes();
    // The tuplet button and the number chosen in its menu.
    void toggleTuplet();
    void chooseTuplet(int number, const QIcon& icon);
    // The MIDI output box: stores the chosen output (or "@none") in the preferences.
    void chooseOutputDevice();

    // What the actions show for the cursor beat and note, and the starting tempo at the cursor.
    void syncRhythm(bool adopt);
    void updateTempoAction();
    // Remembers the cursor, releases the held length warning of a bar the cursor left and takes the cursor beat's
    // duration as the entry duration.
    void syncPianoRollDuration();
    // The piano roll's edits, written into the score; each shows a failure in the "Piano Roll" box.
    void applyPianoRollEdit(const PianoRollEdit& edit);
    void applyPianoRollEdits(const QList<PianoRollEdit>& list);
    // "+", "=" and "-" in the piano roll: the entry duration halved or doubled.
    void pianoRollDurationStep(bool shorter);
    // One bar appended for the piano roll's cursor; true when the score has one bar more.
    bool appendPianoRollBar();
    // The piano roll's cursor handed to the score page, running playback jumping there.
    void pianoRollCursorMoved(int track, int voice, int measure, int tick);
    // "Edit_Copy", "Edit_Cut", "Edit_Paste" and "Edit_SelectAll" while the piano roll is the editing view.
    void pianoRollClipboardCommand(const QString& id);
    void showPianoRollEffectsMenu(const QPoint& globalPosition);
    // Whether an effect command may act on every selected piano-roll note.
    bool pianoRollEffectAllowed(const QString& id, const QList<PianoRollEdit>& selected) const;
    // The semitone and string moves and the effect commands on the piano roll's selection; true when the id was
    // taken, whether or not anything changed.
    bool pianoRollPositionCommand(const QString& id);
    bool pianoRollEffectCommand(const QString& id);

    // Sounds the beats of an edited bar of the current track that start at the tick for one second on the preview
    // player, while nothing plays and previews are on. Never throws: an audition that cannot be built sounds
    // nothing and leaves the stored edit as it is.
    void auditionEdit(const tesk::Json& measure, std::int64_t tick);
    // The pitches one after another on the current track's channel and output, with the program and bank;
    // nothing for a negative program or without an output choice.
    void auditionTrackPreview(const QList<int>& pitches, int program, int bank, bool octaveDoubling);
    // The same on a given track's channel and port, for a track being edited or not yet in the score.
    void auditionTrackPitches(const tesk::Json& track, const QList<int>& pitches, int program, int bank,
                              bool octaveDoubling);
    // The chord diagram's listen button: the pitches together for a quarter note on the track's channel (mod 16,
    // drums on 9) and its port's output; what the preview player played before stops.
    void auditionChord(int track, const std::vector<int>& pitches);
    // The track-properties dialog's listen button: the track's instrument audition with the chosen sound.
    void auditionInstrument(const tesk::Json& track, int program, int bank);
    // The preferences' listen buttons; nothing while playing or without a device.
    void auditionMetronome(int note, int velocity);
    void auditionOutput(const QString& outputName);
    // Opens the output of previews before the first one, so that it does not wait for the device.
    void warmUpPreviewOutput();
    // The program names of the patch set the preferences give the track's output port (ports below 2 count as 1,
    // above 4 as 4); the library's first set when none has that name.
    const QStringList& trackPatchNames(const tesk::Json& track) const;
    // Hands a preview to the preview player; its failure is reported by the player poll.
    void playPreview(PlaybackSequence sequence, int device);

    // Live MIDI input: the 10 ms poll, the gathering of a chord's note-ons, and the chord written at the cursor.
    void pollMidiInput();
    void gatherMidiNote(std::uint32_t message);
    void tryFlushMidiInput();
    void flushMidiInput();
    void advanceMidiCursor(int track, int bar, int voice, int beat);
    // (Re)opens the input the preferences name when it is not the one open; closes it when input is off.
    void syncMidiInput();

    // What the preferences dialog calls: a live apply of its settings and shortcuts, the revert to the state when
    // it opened, the update check and the two listen buttons.
    struct PreferenceCallbacks {
        std::function<void()> apply;
        std::function<void()> revert;
        std::function<void()> checkForUpdates;
        std::function<void(int note, int velocity)> auditionMetronome;
        std::function<void(const QString& outputName)> auditionOutput;
    };
    // edited gives the dialog's current preferences and edited shortcuts (command id -> keys).
    PreferenceCallbacks preferenceCallbacks(std::function<Preferences()> editedPreferences,
                                            std::function<std::map<QString, QKeySequence>()> editedShortcuts);
    // Refreshes what differs from the previous record: everything the page is drawn with in one view pass, else
    // only the piano roll, the dynamics, the MIDI input, the output box, the patch names or the preview output.
    void applyPreferenceChanges(const Preferences& previous);
    // "Settings_Open": the preferences dialog, applied live while it is open; OK stores it, Cancel puts back the
    // record and shortcuts the window had. Throws the patch library's error when the dialog cannot be built.
    void showPreferences();

    // The instrument panels: the keyboard, the fretboard and the drum pads in their toolbars, refreshed from the
    // point shown (the cursor, or the playback position while playing) after every cursor move, playback position
    // update, preference change and panel click.
    void createKeyboard();
    void createFretboard();
    void createPercussion();
    // Enters a panel toolbar in the toolbar table and the top toolbar area, hidden. Its visibility checks the
    // command, refreshes the panel when shown and, once the panels are restored and while the window is on screen,
    // is stored under "<settingsGroup>/Visible" before the toolbar layout is saved.
    void dockInstrumentToolbar(QToolBar* toolbar, const QString& command, const QString& settingsGroup,
                               std::function<void()> refreshWhenShown);
    void updateInstrumentPanels();
    void updatePercussionPanel();
    void syncFretboardPanel();
    void fitKeyboardToolbar();
    void saveKeyboardSettings();
    // Display-mode choices of the keyboard's (false) or the fretboard's (true) menu.
    void chooseKeyboardMode(int mode, bool fromFretboard);
    void showKeyboardScales();
    // The scale tools: the scales dialog ("Tools_Scales", which the panels' "Scales" buttons run too), the notes it
    // plays on the preview player, the keyboard panel's scale set from a choice, the scale detection (its choice
    // shown on the panels, then handed to `callback`) and the modal shift.
    void scalesCommand();
    void auditionNotes(const QList<int>& notes);
    void applyKeyboardScale(int root, int scaleIndex);
    void openIntelligentScaleDetection(const std::function<void(int root, int scaleIndex)>& callback);
    void modalShiftCommand();
    // Per track, the semitones the score view shows it transposed by.
    std::vector<int> trackTranspositions() const;
    // Enter the clicked note at the cursor, or remove it when the cursor beat sounds it; one undo step. Nothing
    // while editing is not allowed; a failure beeps and changes nothing.
    void clickKeyboardNote(int pitch);
    void clickFretboardNote(int string, int fret);
    // A drum pad at the cursor: its note leaves the cursor tick when it sounds there in either voice, else it is
    // written on the free string nearest the pad's; one undo step. Nothing on a pitched track or while editing is
    // not allowed; a failure beeps and changes nothing.
    void clickPercussionNote(int note, int string);
    // Pad shortcut of pad 0..15: the pad's click, while the pads are enabled and nothing plays.
    void playPercussionPad(int index);
    // The string the drum pads give a drum note the piano roll writes: the first pad playing it, in pad order.
    std::function<std::optional<int>(int drumNote)> padStrings() const;
    // The point the panels show and the display state they show it with.
    tesk::panels::PanelPoint panelPoint() const;
    // The scale library's degree lists, as the panels read them.
    const tesk::keyboard::ScaleTable& panelScales() const;

    // Track list and mixer rows.
    QWidget* createMixerSlider(int row, const char* key, int value);
    void trackSwitch(int row, const char* key, bool on);
    void mixerControl(int row, const char* key, int step);
    void previewMixerControl(int row, const char* key, int step);
    void updatePlaybackMix();
    QString trackInstrumentLabel(const tesk::Track& track, int row, int program);
    void updateTrackInstrumentLabels(long long tick);
    void applyTrackListMetrics();
    void trackCellClicked(int row, int column);

    // View.
    void applyViewPreferences();
    void applyTheme(bool dark);
    void setMultitrack(bool on, bool relayout);
    void updateNotationVisibilityActions();
    void saveToolbarLayout();
    void fitLowerPane();
    void focusEditingView();

    // Score view callbacks.
    void showScoreContextMenu(const QPoint& globalPosition);
    void openMixTableMarker(int track, int bar, int voice, int beat);
    void showSelectionInOverview();

    // Track overview and marker strip.
    QColor trackColor(int track) const;
    void rebuildTrackOverview();
    void refreshMarkerHeader();
    // Keeps the overview's current track, cursor bar and range with the page.
    void showCursorInOverview();
    void overviewCellClicked(int row, int column);
    void startDragAutoScroll();
    void dragAutoScroll();
    void finishMouseGesture();
    void undoStackChanged();
    void stepZoom(int steps);
    void applyZoomChoice();
    void fitPageToViewport();
    void selectTrackFromGutter(int track);
    // Shows the track-label gutter exactly in the multitrack horizontal layout with the sidebar preference on.
    void updateTrackLabelGutter();

    // Multitrack inclusion buttons of the track list.
    void updateMultitrackToggles();
    void trackItemChanged(QTableWidgetItem* item);

    // Playback and export.
    // The main player's sequence: repeats unrolled, clicks, the tempo coefficient and the loop. Throws the
    // builder's messages.
    PlaybackSequence preparePlayback(bool restartTrainer);
    // The device ids of output ports 1 to 4, -1 for a port without a device.
    std::array<int, 4> outputPortDevices() const;
    // The output device of the track's port (ports below 2 count as 1, above 4 as 4); -1 for none.
    int outputDeviceForTrack(const tesk::Json& track) const;
    // "Transport_Play" and "Transport_PlayFromStart": the score from the cursor, the loop or the start.
    void startPlayback(bool fromStart);
    void stopPlayback();
    void updateTransportActions();
    void updateTempoCoefficientAction();
    // Playhead, cursor, scrolling and the overview's played bar at the main player's position.
    void showPlaybackPosition();
    // Re-plans running playback after the score changed (a replacement taken with a chase) or after a transport
    // option changed (an update taken in place). Throws the sequence builder's messages.
    void refreshPlaybackPlan();
    void refreshPlaybackOptions();
    // The score page's cursor moved: the views follow, and running playback jumps to the cursor.
    void cursorMoved();
    // Every 30 ms: preview errors, the playback position, and the end or failure of playback.
    void pollPlayers();
    // "File_Export_MIDI".
    void exportMidi();
    // "File_Import_MIDI": a chosen Standard MIDI File imported as a new score, one undo step "Import MIDI".
    void importMidi();
    // The import file dialog's folder: "Files/ImportFolder", else the last folder; set from each chosen file.
    QString importFolder() const;
    void setImportFolder(const QString& filePath);
    // Plays the pitches heard from the import dialog's track editor on the port's output.
    void auditionImport(const QList<int>& pitches, int port, int channel, int program, int bank, bool octaveDoubling);
    QString exportFolder() const;
    void rememberExportFolder(const QString& file);
    QString defaultExportPath(const QString& suffix) const;
    // A save dialog for an export; the chosen path, or an empty text when cancelled. Without confirmOverwrite
    // the dialog does not ask about the chosen name (the export asks about the files it writes).
    QString chooseExportFile(const QString& caption, const QString& suffix, const QString& filter,
                             bool confirmOverwrite = true);
    // A file chosen for an export (empty when cancelled): its folder becomes the export folder.
    void exportChosen(const QString& path);
    // Asks the question before an export writes over files; true when there is none or the user chose
    // "Replace".
    bool askToReplace(const QString& title, const QString& question);
    // The printer's page setup, printing and print preview, and the PDF, PNG, ASCII and other format exports.
    // Failures throw their sentence to the router.
    void outputCommand(const QString& id);
    // A laid-out page for output of the track, sharing the score and the screen page's display choices.
    std::unique_ptr<ScorePage> createPrintPage(int track, bool printing);
    // Draws the track's pages within the printer's range; throws the page output's messages.
    void printPages(QPrinter* printer, int track);

    // "File_ScoreInformation" and "File_PageSetup": the score information dialog on its first or its page setup
    // tab, previewing page setup changes on the page, and one undo step for a changed song.
    void scoreInformation(bool pageSetup);
    // "View_ResetToolbars": the toolbars as the window built them, the instrument panels hidden.
    void resetToolbars();

    // The output id the output box offers under a device name; -1 for none.
    int outputDeviceId(const QString& name) const;
    // The name the output box shows for an output id; empty for none.
    QString outputName(int device) const;
    // Where the metronome and the count-in click with the outputs set now, in the words of the audio settings.
    QString clickPortText() const;
    // Shows the stored output device in the output box, without reporting a choice.
    void showOutputDevice();

    // Filled by start-up.
    std::function<void(bool interactive)> checkForUpdates;

    QString settingsPath;
    QString assetsDirectory;
    Preferences preferences;
    bool applyingPreferences = true;
    bool zoomStepping = false;
    // Plays every preview and audition; keeps its thread and output between them.
    tesk::midi::Player previewPlayer{true};
    // Set while the preview player runs only for the warm-up: a device that fails to open then is not reported,
    // since nobody asked to hear anything; the first preview reports it.
    bool previewWarmingUp = false;
    // Set while the preview player plays a sample the user asked for by a button, whose failure a box reports;
    // the previews of typed notes report theirs in the status bar, which takes no keys.
    bool previewIsOutputSample = false;
    // When the status bar says why the previews of typed notes are silent.
    tesk::sound::PreviewFailureNotice previewFailures;
    MemoryUndoStack undoStack;
    // What keyboard entry keeps between keys; the names below are its fields.
    tesk::editing::EntryState entry;
    int& pendingFretDigit = entry.pendingFretDigit;
    int& forcedFret = entry.forcedFret;
    int& pitchOverride = entry.pitchOverride;
    int& preferredString = entry.preferredString;
    tesk::Json& entryDuration = entry.entryDuration;
    int& entryVelocity = entry.entryVelocity;
    // Set while a wheel event redirected to the score is delivered, so that it is not routed again.
    bool wheelRedirecting = false;
    // The cursor last seen by syncPianoRollDuration; track -1 before the first.
    Selection rememberedCursor{-1, -1, -1, -1, 1};
    bool dynamicsToChord = false;
    ScorePage* scorePage = nullptr;
    ScoreScrollArea* scrollArea = nullptr;
    TrackLabelGutter* trackLabelGutter = nullptr;
    QTableWidget* trackTable = nullptr;
    TrackOverview* trackOverview = nullptr;
    ToolbarDockHost* toolbarHost = nullptr;
    QWidget* trackListColumn = nullptr;
    PianoRollView* pianoRoll = nullptr;
    // The (track, bar) pairs the edits since the last undo-stack notification changed, and whether an edit has
    // already handed the piano roll the score it made: what the piano roll must refresh after an undo step.
    std::set<std::pair<int, int>> changedMeasures;
    bool pianoRollUpdated = false;
    QStackedWidget* editorViews = nullptr;
    QSplitter* paneSplitter = nullptr;
    QHash<QString, QLabel*> statusPanels;
    // The row height of the track list's size step, 24 at step 1.
    int trackRowHeight = 24;
    QLabel* undoMemoryLabel = nullptr;
    // The open score's import notices and those of its last save; the status panel that keeps them readable shows
    // only while there are any.
    QStringList importNotices;
    QStringList saveNotices;
    QLabel* importNoticesPanel = nullptr;
    QTimer chordLabelTimer;
    // The live chord label's memory and what it last showed, with the cursor's bar and track at that moment.
    tesk::chords::PlayingChordTracker playingChordTracker;
    tesk::chords::PlayingChord shownPlayingChord;
    int playingChordBar = -1;
    int playingChordTrack = -1;
    QToolBar* keyboardToolbar = nullptr;
    QToolBar* fretboardToolbar = nullptr;
    QToolBar* percussionToolbar = nullptr;
    KeyboardPanel* keyboardPanel = nullptr;
    FretboardPanel* fretboardPanel = nullptr;
    tesk::panels::PercussionPads* percussionPads = nullptr;
    // The display mode (1 "Beat", 2 "Beat & Bar", 4 "Beat & Next", 5 "Beat & Scale"), scale root and scale index
    // (-1 for none) the keyboard, the fretboard and the piano roll's stripes share.
    int keyboardMode = 4;
    int keyboardScaleRoot = 0;
    int keyboardScaleType = 0;
    bool panelStateReady = false;
    QString currentPath;
    // The score whose export was chosen last: the first export of any other score starts beside it.
    QString exportedScorePath;
    // The path handed to the running (or last) load.
    QString loadingPath;
    QFutureWatcher<std::shared_ptr<tesk::Score>> loadWatcher;
    // The absolute target of the running save; empty otherwise.
    QString saveTargetPath;
    QFutureWatcher<tesk::Json> saveWatcher;
    bool saving = false;
    // The score with its changes between beats placed on beats, which the running save writes; null when the score
    // is saved as it is.
    std::shared_ptr<const tesk::Json> placedForSave;
    std::shared_ptr<tesk::Score> score;
    bool dark = false;
    bool loading = false;
    std::unique_ptr<tesk::PatchLibrary> patchLibrary;
    tesk::ui::InterfaceState interface;
    QHash<QString, QAction*>& actions = interface.actions;
    QHash<QString, QToolBar*>& toolbars = interface.toolbars;
    QByteArray defaultToolbarLayout;
    bool multitrack = false;
    bool metronomeOn = false;
    bool countInOn = false;
    // The port the clicks of running playback go to and its output's name, for saying that it did not open.
    int playingClickPort = 1;
    QString playingClickOutput;
    tesk::midi::Player player{false};
    // Set by the play command and cleared by stopPlayback: for one poll after the player's thread ends by itself,
    // the player no longer runs while this still says playback was started.
    bool playing = false;
    // Whether stopPlayback leaves the cursor where playback was.
    bool playbackStarted = false;
    // The length, start offset, unrolled bars and swung pairs of the sequence the main player plays: how the
    // window maps the player's position to the score and back.
    PlaybackSequence playbackTimeline;
    int lastFollowedBar = -1;
    QIcon transportPlayIcon;
    QIcon transportStopIcon;
    QTimer playerPollTimer;
    QTimer replanTimer;
    QTimer optionUpdateTimer;
    QTimer autoScrollTimer;
    QPointer<QTimer> viewportFitTimer;
    QPrinter printer{QPrinter::HighResolution};
    tesk::midi::Input midiInput;
    // The name of the input device open now; empty when none.
    QString midiInputName;
    tesk::midiEntry::GatheredChord gatheredChord;
    QTimer midiInputGatherTimer;
    QTimer midiInputPollTimer;
    std::function<void()> afterSave;
    std::unique_ptr<tesk::theme::SystemSchemeWatcher> schemeWatcher;
    std::unique_ptr<WindowEditHost> editHost;
    // One refresh of the action states for each command, key or history step, however many parts ask for one.
    tesk::availability::RefreshBatch actionRefreshes{[this] { recomputeActionStates(); }};

    // The payloads last copied in this window or taken from the clipboard by a paste; null when none.
    tesk::Json clipboardNotes;
    tesk::Json clipboardBars;
    // The kind of the packet the clipboard holds, with a payload; read when the clipboard reports a change and
    // when a paste runs, never at a refresh, since another program answering for the clipboard may hang.
    QString clipboardKind;

    // The loop of the transport; off until the loop dialog sets it. Read when playback is prepared.
    tesk::LoopOptions loopSettings;
    // Runs every modal dialog; tests give it a script that answers instead of a user.
    tesk::dialogs::ModalRunner modalRunner;

    // Pops up the track list's channel menu and returns once it closed; tests press a channel button instead.
    std::function<void(QMenu& menu, const QPoint& globalPosition)> runChannelMenu;

    // Seams for the modal boxes, so that tests answer them.
    std::function<void(const QString& title, const QString& text)> showInformation;
    std::function<void(const QString& title, const QString& text)> showWarning;
    std::function<tesk::newScore::Answer(const QString& name)> askSaveChanges;
    // The score file dialog: the chosen path, or an empty text when cancelled.
    std::function<QString(bool save, const QString& suggested)> chooseScoreFile;
    // The "Save failed" box with its one offer beside Close ("Go to location" only when the place exists, or
    // "Save As..."): true when the user took the offer.
    std::function<bool(const QString& message, const QString& detail, tesk::scoreFiles::SaveFailureOffer offer)>
        askSaveFailure;
    std::function<bool()> systemDark = tesk::theme::systemPaletteIsDark;
    // Pops up the score's context menu at a global position and returns once it closed; tests choose an entry
    // instead of waiting on the menu.
    std::function<void(QMenu& menu, const QPoint& globalPosition)> runContextMenu;
    // Sends every message of the boxes above to report and answers every question without waiting: for runs
    // with nobody at the screen.
    void reportMessagesTo(std::function<void(const QString& title, const QString& text)> report);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    // Undo, redo and the file actions from the history and the running load or save.
    void applyHistoryActions();
    void recomputeActionStates();
    // A refresh of the action states that waits for the end of the command, key or history step under way.
    void requestActionRefresh();
    void buildViews();
    void buildTrackPane();
    void buildStatusBar();
    // Keeps the notices of the score just opened readable until another score replaces it; a new score has none
    // of its saves either.
    void showImportNotices(const QStringList& notices);
    // Keeps the notices of the last save readable beside them, in place of those of the save before.
    void showSaveNotices(const QStringList& notices);
    // The panel counts and holds the notices of both.
    void refreshNoticesPanel();
    void wireScoreView();
    void wirePianoRoll();
    void restoreToolbarLayout();
    void restoreNotationDisplay();
    void createInstrumentPanels();
    void anchorInstrumentToolbars();
    void restorePanelVisibility();
    void startMidiInputTimers();
    void stopMidiInput();
    void runCommand(const tesk::commands::Route& route, const QString& id, const QString& label);
    void setLayout(const QString& layout);
    void setNotationVisibility(const QString& id);
    void fillTrackViews();
    void fillTrackList();
    void runGuarded(const QString& title, const std::function<void()>& action);
    // The warning box with the title and message, else standard error.
    void showFailure(const QString& title, const QString& message);
    // For failures that would repeat at every paint or tick, where a box would follow box: the status bar.
    void showFailureInStatusBar(const QString& title, const QString& message);
    // Runs a keyboard-entry call; its failure goes to the status bar, as the keys come one after another.
    void runEntry(const std::function<void()>& action);
    // The application-wide filter's two jobs: digit shortcuts and the wheel; true when the event was taken.
    bool filterDigitKey(QObject* watched, QEvent* event);
    bool routeWheel(QObject* watched, QEvent* event);
    // For slots that run while playback goes on: a failure goes to the status bar and nothing stops.
    void runReportingInStatus(const QString& title, const std::function<void()>& action);
    void replanPlayback(bool replace);
    void keepTimeline(const PlaybackSequence& sequence);
    void startPlayerTimers();
};
