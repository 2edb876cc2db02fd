#pragma once
// What the pitch tools (transposition, modal shift) share: the "Apply to" box that chooses a bar range, the range
// selection or the whole track, on the cursor's track or on all tracks; the selection handed in; the settings the
// box is read from and written to; and the scope all this resolves into for the walk over the notes.
#include "model/json.h"
#include "tools/pitch_scope.h"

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

// The range selection a caller hands in.
struct HandedSelection {
    int firstBar = -1;
    int lastBar = -1;
    std::int64_t firstTick = 0;
    std::int64_t lastTick = 0;
    int voice = 0;
    bool wholeBars = false;
};

// The scope state of a pitch tool's dialog, which the dialog is made of: its widgets are the dialog's, so that
// callers and scripts reach them by the same names on either tool.
class PitchToolScope {
public:
    // group: the settings group ("Transpose", "ModalShift"), which also prefixes the box's object names;
    // settingsPath: the settings file, or empty to neither read nor write settings.
    PitchToolScope(QString group, QString settingsPath);

    // Adds the box as the next item of the layout: "<group>BarRange", "<group>Selection", "<group>WholeTrack",
    // "<group>AllTracks", and the spin boxes "FirstBar" and "LastBar", which start on the cursor's bar (0-based
    // `bar`) and stay disabled until "Bar range" is chosen.
    void addApplyToBox(QDialog* dialog, QVBoxLayout* layout, const Json& song, int bar, const QString& allTracksText);

    // Reads "<group>/AllTracks", "<group>/Scope" and, for a stored bar range (scope 0), "<group>/First" and
    // "<group>/Last" into the box; savedScope becomes the stored scope (2 when none).
    void readApplyToSettings(QSettings& settings, int bar);

    // Keeps the selection, offers "Selection only", and chooses it when no settings are kept or the stored scope
    // was the selection.
    void keepHandedSelection(const HandedSelection& handed);

    // The scope the box stands for, its bars 0-based.
    editing::PitchScope resolveApplyTo(int track, int barCount) const;

    // Writes the tool's own key and then the box's keys (the scope 0 for a bar range, 1 for the selection, else
    // 2), when settings are kept.
    void storeApplyTo(const QString& ownKey, const QVariant& ownValue) const;

    QSpinBox* firstBar = nullptr;
    QSpinBox* lastBar = nullptr;
    QRadioButton* barRangeButton = nullptr;
    QRadioButton* selectionButton = nullptr;
    QRadioButton* wholeTrackButton = nullptr;
    QCheckBox* allTracksBox = nullptr;
    HandedSelection selection;
    QString settingsPath;
    int savedScope = 2;

private:
    QString group_;
};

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

}
