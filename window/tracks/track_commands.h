#pragma once
// The track commands that go through the track dialogs: the properties or the instrument of the cursor track
// (protecting its notes when strings are removed or the tuning changes, and naming the bars of notes a shortened
// neck no longer reaches) and the insertion of a new track. Each commits one undo step; a cancelled dialog changes
// nothing. Failures are thrown with their sentence.
#include "model/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tesk::editing {
class EditHost;
}

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk::trackCommands {

// Built from the host and the runner; every member after them starts empty, so a caller names only what it uses.
struct Context {
    editing::EditHost& host;
    const dialogs::ModalRunner& runner;
    QWidget* parent = nullptr;
    QString settingsPath{};
    // The program names of the patch set of a track's port, and whether that set is "General MIDI".
    std::function<QStringList(const Json& track)> patchNames{};
    std::function<bool(const Json& track)> generalMidi{};
    std::function<void()> stopPlayback{};
    std::function<void()> stopPreview{};
    // Sounds the pitches one after another on the track's channel and port; nothing for a negative program or
    // without an output.
    std::function<void(const Json& track, const QList<int>& pitches, int program, int bank, bool octaveDoubling)>
        audition{};
    // The tuning library changed: the tuning legends are laid out again.
    std::function<void()> libraryChanged{};
    // The status bar's track panel shows the name.
    std::function<void(const QString& name)> showTrackName{};
    // A track was inserted at the index: what refers to tracks by index follows.
    std::function<void(int index)> trackInserted{};
};

// "Track_Properties" (false) and "Track_Instrument" (true) on the page's current track.
void trackProperties(const Context& context, bool instrumentOnly);

// "Track_Insert". Throws "A score supports at most 256 tracks." before any dialog for a full score.
void insertTrack(const Context& context);

// The pieces of the commands, on plain JSON.
// The notes of the track on a string above stringCount are removed; a beat left without notes becomes a rest.
void removeNotesAbove(Json& track, int stringCount);
// Whether some note of the track lies on a string above stringCount.
bool hasNotesAbove(const Json& track, int stringCount);
// The new track J of "Add a Track" before its dialog: drums or an instrument with free channels, one empty
// measure per bar, numbered for its place.
Json newTrack(const Json& song, bool drums, int position, int cursorTrack);
// Moves the song's references to tracks (the lyrics' track, the clipboard's bounds) after index one on.
void shiftTrackReferences(Json& song, int index);
// Inserts the track at the index and renumbers; the lyrics track and the clipboard bounds follow.
void insertTrackAt(Json& song, Json track, int index);

}
