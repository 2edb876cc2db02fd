#pragma once
// One track's name, colour, notation and tablature display, strings, tuning (with the tuning library), frets,
// capo, 12-string and banjo options and the display options of its "Style" box, in a fixed-geometry dialog. It
// edits a copy and hands back the edited track in `result`; the caller commits it. A percussion track gets the
// small form with name, colour and the two notation options.
#include "model/json.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace tesk::dialogs {
class ModalRunner;
}

namespace tesk {

class TuningCapoOverlay;
class TuningPitchEdit;
class TuningStringLine;

class AddTrackPropertiesDialog : public QDialog {
public:
    // An empty settings path stands for the program's settings file.
    AddTrackPropertiesDialog(const Json& track, QWidget* parent, const QString& settingsPath, bool newTrack,
                             const QStringList& programNames);
    ~AddTrackPropertiesDialog() override;

    void accept() override;
    void reject() override;

    bool is12String() const;
    // The pitches of the shown string rows, string 1 first.
    Json currentPitches() const;
    void fillTuningPresets();
    void syncTuningPreset();
    void applyStringCount();
    void updateStringRows();
    void applyTuningPreset(int index);
    void transposeTuning(int step);
    void playTuning();
    // The tuning library: the editor of a new or saved tuning, deleting a saved one, and writing the library.
    void editLibraryTuning();
    void deleteLibraryTuning();
    bool saveLibrary(const Json& library);

    Json track;
    QLineEdit* nameBox = nullptr;
    QComboBox* colorCombo = nullptr;
    QComboBox* stringsCombo = nullptr;
    QComboBox* presetCombo = nullptr;
    QToolButton* addButton = nullptr;
    QToolButton* removeButton = nullptr;
    QSpinBox* capoBox = nullptr;
    QSpinBox* fretsBox = nullptr;
    QList<TuningPitchEdit*> pitchBoxes;
    QList<TuningStringLine*> stringLines;
    TuningCapoOverlay* capoOverlay = nullptr;
    std::map<std::string, QCheckBox*> options;
    bool updating = false;
    bool newTrack = false;
    QString settingsPath;
    QStringList programNames;
    Json userLibrary;
    int program = 0;
    Json result;
    std::function<void(int pitch)> pitchAudition;
    std::function<void(const QList<int>& pitches)> tuningAudition;
    std::function<void()> libraryChanged;
    // Runs the dialog's own boxes and the tuning editor; they run with exec() when none is set.
    const dialogs::ModalRunner* runner = nullptr;
    // Says why OK did nothing (no display chosen, a name the save cannot hold).
    QLabel* problemLabel = nullptr;

private:
    QCheckBox* addOption(const char* key, const QString& label, QWidget* parent, bool checked);
    void addTuningPreset(const Json& entry, int libraryIndex);
    void buildInstrumentForm(int rows, int shownStrings);
    int chosenStringCount() const;
    int runNested(QDialog& dialog) const;
    void acceptEdits();
};

}
