#pragma once
// What the pitch tools (transposition, modal shift) share: the "Apply to" box that chooses a bar range, the range
// selection or the whole track, on the cursor's track or on all tracks; its settings keys; and the scope it
// resolves into for the walk over the notes.
#include "model/json.h"
#include "tools/pitch_scope.h"

#include <QRadioButton>
#include <QString>
#include <QVariant>

#include <cstdint>

class QCheckBox;
class QDialog;
class QRadioButton;
class QSettings;
class QSpinBox;
class QVBoxLayout;

namespace tesk::dialogs {

struct ApplyToBox {
    QSpinBox* firstBar = nullptr;
    QSpinBox* lastBar = nullptr;
    QRadioButton* barRangeButton = nullptr;
    QRadioButton* selectionButton = nullptr;
    QRadioButton* wholeTrackButton = nullptr;
    QCheckBox* allTracksBox = nullptr;
};

// The box as the first item of the layout. prefix names its widgets ("Transpose" gives "TransposeBarRange",
// "TransposeSelection", "TransposeWholeTrack", "TransposeAllTracks"); the spin boxes are "FirstBar" and "LastBar"
// and start on the cursor's bar (0-based `bar`), disabled until "Bar range" is chosen.
ApplyToBox addApplyToBox(QDialog* dialog, QVBoxLayout* layout, const Json& song, int bar, const QString& prefix,
                         const QString& allTracksText);

// Reads "<group>/AllTracks", "<group>/Scope" and, for a stored bar range (scope 0), "<group>/First" and
// "<group>/Last" into the box; returns the stored scope (2 when none).
int readApplyToSettings(QSettings& settings, const QString& group, const ApplyToBox& box, int bar);
// Writes the same keys from the box: the scope 0 for a bar range, 1 for the selection, else 2.
void writeApplyToSettings(QSettings& settings, const QString& group, const ApplyToBox& box);

// The range selection a caller hands in.
struct HandedSelection {
    int firstBar = -1;
    int lastBar = -1;
    std::int64_t firstTick = 0;
    std::int64_t lastTick = 0;
    int voice = 0;
    bool wholeBars = false;
};

// The scope the box stands for, its bars 0-based.
editing::PitchScope resolveApplyTo(const ApplyToBox& box, int track, int barCount, const HandedSelection& selection);

// Writes the tool's own key and then the box's keys, when the dialog keeps settings (a path is given).
void storeApplyTo(const QString& settingsPath, const QString& group, const QString& ownKey, const QVariant& ownValue,
                  const ApplyToBox& box);

// Copies a handed-in selection into a tool's members of the same names.
template<typename Tool>
void storeHandedSelection(Tool& tool, const HandedSelection& selection)
{
    tool.selectionFirstBar = selection.firstBar;
    tool.selectionLastBar = selection.lastBar;
    tool.selectionFirstTick = selection.firstTick;
    tool.selectionLastTick = selection.lastTick;
    tool.selectionVoice = selection.voice;
    tool.selectionWholeBars = selection.wholeBars;
}

// What the pitch tools do with a handed-in selection: keep it, offer "Selection only", and choose it when no
// settings are kept or the stored scope was the selection.
template<typename PitchTool>
void keepHandedSelection(PitchTool& tool, const HandedSelection& selection)
{
    storeHandedSelection(tool, selection);
    tool.selectionButton->setEnabled(true);
    if (tool.settingsPath.isEmpty() || tool.savedScope == 1)
        tool.selectionButton->setChecked(true);
}

// A pitch tool's widgets are those of its box.
template<typename PitchTool>
void adoptApplyToBox(PitchTool& tool, const ApplyToBox& box)
{
    tool.firstBar = box.firstBar;
    tool.lastBar = box.lastBar;
    tool.barRangeButton = box.barRangeButton;
    tool.selectionButton = box.selectionButton;
    tool.wholeTrackButton = box.wholeTrackButton;
    tool.allTracksBox = box.allTracksBox;
}

// The selection a pitch tool keeps.
template<typename PitchTool>
HandedSelection keptSelection(const PitchTool& tool)
{
    return {tool.selectionFirstBar, tool.selectionLastBar, tool.selectionFirstTick, tool.selectionLastTick,
            tool.selectionVoice, tool.selectionWholeBars};
}

}
