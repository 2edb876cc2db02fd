#pragma once
// The one dialog in which every preference with a control is edited: pages behind a category list, a search that
// filters them, each change applied to the window at once, Cancel putting back what the window had, OK storing it.
#include <QColor>
#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <map>

#include "app/patch_library.h"
#include "app/preferences.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QVariant;
class DefaultScoreInformationEditor;

namespace tesk::dialogs {
class ModalRunner;
class Shortcuts;
}

class PreferencesDialog : public QDialog {
public:
    enum class LoadMode { AllControls = 0, VisibleControlsOnly = 1 };

    // Throws the patch library's error when the assets lack a usable "gpp/General MIDI.gpp".
    PreferencesDialog(const Preferences& record, const QString& settingsPath, const QList<QString>& outputDeviceNames,
                      const QString& assetsFolder, QWidget* parent);
    ~PreferencesDialog() override;

    // Adds the shortcut editor as the last page; called once, after construction.
    void addShortcuts(const QHash<QString, QAction*>& actions);

    // Shows the record in the controls without applying anything.
    void loadControls(const Preferences& record, LoadMode mode);
    // Refills `result` from the controls.
    void collectPreferences();
    void showCategory(QTreeWidgetItem* item);
    // Filters the pages and their controls by the search box's words.
    void findSetting();
    // The factory values in every control (allSettings) or in the visible ones, applied live.
    void restoreDefaults(bool allSettings);
    // OK: stores everything and closes, or shows why not and stays open.
    void commit();
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void swapWheelBinding(int action);
    void rememberPatch(int port, int index);
    void importPatch(int port, int index);
    void chooseColour(QAbstractButton* button, QColor& chosen);
    void chooseFontColour(int row);

    // The shortcut page's key sequences by command id after a successful check; empty without the page.
    std::map<QString, QKeySequence> editedShortcuts() const;

    // The live apply; every wired control calls it.
    std::function<void()> changedCallback;
    // Set by the window.
    std::function<void()> checkForUpdatesCallback;
    std::function<void()> applyCallback;
    std::function<void()> revertCallback;
    std::function<void(const QString& device)> auditionOutputCallback;
    std::function<void(int note, int velocity)> auditionClickCallback;

    // Seams for the boxes and choosers, so that tests answer them; the window hands its own.
    std::function<void(const QString& title, const QString& text)> showWarning;
    std::function<void(const QString& title, const QString& text)> showInformation;
    // Runs the colour and file choosers; without one they run their own modal loop.
    const tesk::dialogs::ModalRunner* runner = nullptr;

    Preferences result;
    tesk::PatchLibrary patchLibrary;
    QSet<QString> existingPatchFiles;
    QSet<QString> importedPatchFiles;
    bool liveApplied = false;
    bool loading = false;
    std::array<QString, 4> lastPatchNames;
    QSet<QTreeWidgetItem*> matchedItems;
    tesk::dialogs::Shortcuts* shortcutsPage = nullptr;
    DefaultScoreInformationEditor* scoreInformationEditor = nullptr;

private:
    struct FontRow {
        QComboBox* family = nullptr;
        QSpinBox* size = nullptr;
        QComboBox* bold = nullptr;
        QComboBox* italic = nullptr;
        QPushButton* colourButton = nullptr;
        QColor colour;
    };
    struct PageRecord {
        QTreeWidgetItem* item = nullptr;
        QWidget* page = nullptr;
        QWidget* placed = nullptr;
        QScrollArea* scroll = nullptr;
    };
    enum Colour { Paper, Text, Staff, Playhead, KeyStripe, ScaleStripe, colourCount };

    QVBoxLayout* addPage(const QString& title);
    void registerPage(const QString& title, QWidget* page, bool scroll);
    QVBoxLayout* addGroup(QVBoxLayout* page, const QString& title, const QString& objectName = QString());
    QButtonGroup* addChoiceGroup(const QString& title, const QString& groupName, const QStringList& choices,
                                 QBoxLayout* target);
    QCheckBox* addCheck(QBoxLayout* layout, const char* objectName, const QString& text);
    QSpinBox* addSpin(const QString& objectName, int low, int high, const QString& suffix);
    void addLabelledRow(QBoxLayout* layout, const QString& label, QWidget* control);
    QPushButton* addColourButton(const char* objectName, Colour colour, int width);
    QComboBox* addFontStyleCombo(const QString& style, int role, int initial, QBoxLayout* target);
    QComboBox* makeWheelCombo(const QString& objectName, QWidget* parent);
    QWidget* makeInvertRow(QComboBox* combo, QCheckBox*& check, const QString& checkName);

    void buildGeneralPage();
    void buildAppearancePage();
    void buildFontsPage();
    void buildScorePage();
    void buildAutoscrollPage();
    void buildColoursPage();
    void buildAudioPage();
    void buildOutputsPage(const QList<QString>& outputDeviceNames);
    void buildInputsPage();
    void buildMetronomePage();
    void buildPianoRollPage();
    void buildWheelPage();
    void buildBottomRow();
    void wireLiveApply();

    bool visibleHere(const QWidget* widget, LoadMode mode) const;
    void showColour(LoadMode mode, QAbstractButton* button, QColor& target, const QColor& colour);
    void selectItemData(LoadMode mode, QComboBox* combo, const QVariant& value, bool addIfMissing);
    void showFontColour(FontRow& row);
    void loadWheelBindings(const Preferences& record, LoadMode mode);
    void checkId(QButtonGroup* group, int id, LoadMode mode);

    // The live apply behind changedCallback: pushes the collected record to the window.
    void liveApply();
    // Runs a reaction of the dialog; a failure is shown under "Preferences" and goes no further.
    void guarded(const std::function<void()>& reaction);
    QString chooseFile(const QString& caption, const QString& filter);
    QColor chooseColourFrom(const QColor& start, const QString& title);
    bool shortcutsCollected();
    void restoreShortcutDefaults(bool allRows);
    void scheduleSearch();

    const Preferences initial;
    const QString settingsPath;

    std::array<QComboBox*, 4> deviceCombos{};
    std::array<QComboBox*, 4> patchCombos{};
    std::array<QSpinBox*, 4> delaySpins{};
    std::array<QPushButton*, 4> listenButtons{};
    std::array<FontRow, 8> fontRows;
    // Horizontal zoom, vertical zoom, horizontal scroll, vertical scroll.
    std::array<int, 4> wheelBindings{1, 3, 2, 0};
    std::array<QComboBox*, 4> wheelCombos{};
    std::array<QCheckBox*, 4> invertChecks{};
    std::array<QPushButton*, colourCount> colourButtons{};
    std::array<QColor, colourCount> colours;
    QHash<QString, QCheckBox*> checks;
    QHash<QString, QSpinBox*> spins;
    QButtonGroup* appearanceGroup = nullptr;
    QButtonGroup* iconSizeGroup = nullptr;
    QButtonGroup* timelineGroup = nullptr;
    QButtonGroup* notationGroup = nullptr;
    QButtonGroup* transpositionGroup = nullptr;
    QButtonGroup* scrollModeGroup = nullptr;
    QComboBox* transpositionCombo = nullptr;
    QComboBox* zoomCombo = nullptr;
    QComboBox* playheadThickness = nullptr;
    QComboBox* midiInputDevice = nullptr;
    QComboBox* midiInputChannels = nullptr;
    std::array<QSpinBox*, 2> metronomeNotes{};
    std::array<QSpinBox*, 2> metronomeVelocities{};

    QList<PageRecord> pages;
    QTreeWidget* categories = nullptr;
    QStackedWidget* stack = nullptr;
    QLabel* categoryTitle = nullptr;
    QLineEdit* searchBox = nullptr;
    QLabel* searchStatus = nullptr;
    QWidget* noMatchPage = nullptr;
    bool searchPending = false;
};
