#pragma once
// The "Edit_Copy", "Edit_Cut" and "Edit_Paste" commands of the score page, and the clearing of bars that shares
// their bar dialog: notes of part of one bar or whole bars copied to the system clipboard, and pasted from it
// whichever editor put them there, each edit one undo step. The dialogs are asked through callables, so the
// commands run without a window.
#include "editing/clipboard/bar_clipboard.h"
#include "editing/edit_host.h"
#include "model/json.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace tesk::editing {

// What the bar dialog is opened with.
struct BarRangeRequest {
    QString mode;  // "Copy", "Cut", "Paste" or "Clear Bars"
    int bar = 0;   // the cursor bar, 0-based
    bool hasBars = false;
    // The bars payload waiting to be pasted: its bar count and scope.
    int pasteBarCount = 0;
    bool pasteAllTracks = false;
    // The bars of the range selection, 0-based, when one is active and the mode takes it.
    std::optional<std::pair<int, int>> range;
};

// What an accepted bar dialog says, bars 0-based.
struct BarRangeAnswer {
    int first = 0;  // for a paste, the paste position
    int last = 0;
    int pasteCount = 1;
    bool allTracks = false;
    BarPlacement placement = BarPlacement::AtSelection;
};

struct ClipboardQuestions {
    // The bar dialog; none when it was not accepted.
    std::function<std::optional<BarRangeAnswer>(const BarRangeRequest&)> barRange;
    // Asked when the copied notes or bars come from another tuning: true for "Keep Notes", false for "Keep
    // Fingerings", none when the question was cancelled.
    std::function<std::optional<bool>()> keepNotes;
    // Where bars pasted with "Keep Notes" go: the pitch tools' placement, which asks where some notes fit no string
    // within the frets; none places them within the frets or refuses the paste.
    KeptNotesPlacement placeKeptNotes;
    // The same for notes of part of a bar pasted with "Keep Notes", the question naming the paste of notes.
    KeptNotesPlacement placePastedNotes;
};

// Runs the command at the page cursor and range selection. clipboardNotes and clipboardBars are the payloads the
// window last copied or took from the clipboard: a paste first takes both afresh from the clipboard, and checks
// the one it uses whole. Every failure throws its sentence before anything is committed.
void clipboardCommand(EditHost& host, const QString& id, Json& clipboardNotes, Json& clipboardBars,
                      const ClipboardQuestions& ask);

// "Bar_Clear": empties the bars the dialog names, in the cursor track or every track, as one undo step with the
// cursor on the first cleared bar.
void clearBarsCommand(EditHost& host, const ClipboardQuestions& ask);

}
