#pragma once
// The chord of one beat edited in a dialog: its name built from root, quality, extension, alterations, bass and
// omitted degrees; its diagram clicked fret by fret or taken from the voicings found for the track's tuning; the
// chords used in the score and the user's chord library to pick from; a listen button. The result is the edited
// Chord object, the one opened with when nothing changed, or null when cleared.
#include "dialogs/effects/effect_dialog_base.h"
#include "instruments/chord_definition.h"
#include "model/json.h"

#include <QPoint>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

class ChordDiagramPreview;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

class ChordDiagramDialog : public EffectDialogBase {
public:
    // chord: the beat's Chord object or null; strings, tuning, offset and fretCount: the track's; usedChords: the
    // score's chords in document order; an empty settingsPath leaves the library out.
    ChordDiagramDialog(const tesk::Json& chord, int strings, QWidget* parent, const std::vector<int>& tuning,
                       int offset, const tesk::Json& usedChords, QString settingsPath, int fretCount,
                       int transposition);
    ~ChordDiagramDialog() override;

    void accept() override;
    tesk::Json effect() const override;

    // The diagram's edits.
    void setStringFret(int string, int fret);
    void chooseFingering(int string, QPoint globalPos);
    void toggleBarre(int row, bool on);

    // The definition side.
    tesk::chords::Definition definitionFromWidgets() const;
    void syncDefinitionWidgets();
    void definitionChanged(bool keepOmissions);
    void rootChanged(int row);
    void inversionChanged(int index);
    void setSharpNames(bool sharp);
    void setChordName(const QString& name);
    void nameEdited(const QString& text);
    void refreshAlternativeNames();

    void syncDiagramControls();
    void refreshSolutions();
    void applyChord(const tesk::Json& c, bool syncDefinition);
    void rebuildLibraryList();
    void audition();

    const tesk::Json& workingChord() const { return chord; }
    const tesk::Json& libraryEntries() const { return library; }
    const std::vector<tesk::Json>& voicingResults() const { return solutions; }
    bool refreshPending() const { return refreshTimer.isActive(); }

    // Receives the pitches of the diagram to sound; set by the opener.
    std::function<void(const std::vector<int>& pitches)> auditionCallback;
    // Pops up the fingering menu and returns the chosen action (null when none); tests choose instead of a user.
    std::function<QAction*(QMenu& menu, const QPoint& globalPos)> runFingeringMenu;
    // Told when the library could not be written to the settings file.
    std::function<void()> libraryStoreFailed;

private:
    void buildLayout();
    QListWidget* makeChoiceList(const QString& objectName, const QStringList& items);
    void addLibraryButton(const QString& text, const QString& tooltip, QLayout* layout, std::function<void()> action);
    void markEdit();
    void fitAlternativeNames();
    void setDegreeBoxes(const tesk::chords::Definition& d);
    void chordItemClicked(QListWidgetItem* item);
    void solutionChanged(int row);
    void firstFretChanged(int value);
    void storeLibrary();
    int stringCount() const { return int(stringSpins.size()); }

    QListWidget* rootList = nullptr;
    QListWidget* qualityList = nullptr;
    QListWidget* extensionList = nullptr;
    QListWidget* tonalityList = nullptr;
    QListWidget* fifthList = nullptr;
    QListWidget* ninthList = nullptr;
    QListWidget* eleventhList = nullptr;
    QListWidget* alternativeList = nullptr;
    QListWidget* usedList = nullptr;
    QListWidget* libraryList = nullptr;
    QListWidget* solutionList = nullptr;
    QComboBox* bassCombo = nullptr;
    QComboBox* inversionCombo = nullptr;
    QCheckBox* addBox = nullptr;
    QCheckBox* useDiagramBox = nullptr;
    QCheckBox* fingeringBox = nullptr;
    QButtonGroup* levelGroup = nullptr;
    QLineEdit* nameEdit = nullptr;
    QSpinBox* firstFretSpin = nullptr;
    QLabel* counterLabel = nullptr;
    QLabel* omissionsHint = nullptr;
    std::vector<QSpinBox*> stringSpins;
    std::vector<QToolButton*> fingeringButtons;
    std::vector<QCheckBox*> barreBoxes;
    std::vector<QCheckBox*> degreeBoxes;
    std::vector<QLabel*> degreeLabels;
    ChordDiagramPreview* preview = nullptr;
    tesk::Json chord;
    tesk::Json library;
    std::vector<int> tuning;
    int offset = 0;
    int transposition = 0;
    int maxFret = 24;
    QString settingsPath;
    bool initializing = true;
    bool cleared = false;
    std::vector<tesk::Json> solutions;
    QTimer refreshTimer;
    int alternativeNamesWidth = 0;
};
