#pragma once
// What building the interface from "ui.json" leaves to the window: the command actions, the toolbars and their
// special widgets, the groups and the style sheet; and the callbacks through which those widgets reach the
// window's handlers.
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QMainWindow;
class QMenu;
class QToolBar;

namespace tesk::ui {

// A slide or tremolo-picking drop-down: its toggle runs currentId, its menu chooses it.
struct EffectChoiceButton {
    QAction* toggle = nullptr;
    QString currentId;
    QStringList choiceIds;
    QMenu* menu = nullptr;
};

// One MIDI output offered in the hidden output box.
struct OutputChoice {
    QString name;
    int id = 0;
};

// The window's handlers; an empty one leaves its widget without effect.
struct InterfaceCallbacks {
    // Every command action: its id and its record's label (the fallback notice shows the label).
    std::function<void(const QString& id, const QString& label)> dispatch;
    std::function<void(QMenu* menu)> rebuildRecentMenu;
    std::function<void(int index)> selectTrack;
    std::function<void(const QString& text)> zoomChosen;
    std::function<void(int index)> outputChosen;
    // Index into InterfaceState::effectButtons.
    std::function<void(int button, const QString& id)> effectChosen;
    std::function<void(int button)> effectToggled;
    std::function<void()> tupletToggled;
    std::function<void(int number, const QIcon& icon)> tupletChosen;
    std::function<void()> tempoCoefficientToggled;
};

struct InterfaceState {
    // Read while actions are made.
    bool multitrack = false;
    bool metronomeOn = false;
    bool countInOn = false;

    QHash<QString, QAction*> actions;
    QHash<QString, QToolBar*> toolbars;
    QActionGroup* appearanceGroup = nullptr;
    QActionGroup* viewModeGroup = nullptr;
    QComboBox* outputCombo = nullptr;
    QComboBox* trackCombo = nullptr;
    QComboBox* zoomCombo = nullptr;
    QAction* tempoMenuAction = nullptr;
    QAction* tupletToggle = nullptr;
    int tupletNumber = 3;
    QAction* tempoCoefficientToggle = nullptr;
    int tempoCoefficient = 50;
    std::vector<EffectChoiceButton> effectButtons;
    QAction* playAction = nullptr;
    QAction* stopAction = nullptr;
    QAction* exportMidiAction = nullptr;
    QString baseStyleSheet;
};

// Everything one build needs: the window that owns the actions, the host that receives the toolbars, the
// assets and settings files, and where results and handlers live.
struct InterfaceBuild {
    QMainWindow* window = nullptr;
    QMainWindow* toolbarHost = nullptr;
    // Registers a new toolbar with its host; when empty the toolbar is only made movable.
    std::function<void(QToolBar*)> registerToolBar;
    QString assetsDirectory;  // ends with "/"
    QString settingsPath;     // empty: no stored shortcuts are read
    std::vector<OutputChoice> outputs;
    InterfaceState& state;
    InterfaceCallbacks callbacks;
};

}
