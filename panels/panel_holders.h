#pragma once
// The widgets that sit in the keyboard and fretboard toolbars: the panel itself beside a column of its
// display-mode button (a menu of the four modes) and its "Scales" button. What a choice does is the owner's.
#include <QWidget>

#include <functional>

class Fretboard;
class KeyboardControlButton;
class PianoKeyboard;
class QActionGroup;
class QMenu;

class KeyboardPanel : public QWidget {
public:
    explicit KeyboardPanel(int mode);
    ~KeyboardPanel() override;

    // Checks the mode's entry ("KeyboardDisplayMode_%1") alone and shows its text on the button.
    void showMode(int mode);
    // Fits both buttons to their texts and the panel to the keyboard and the wider button; the panel's width.
    int fitWidths();

    PianoKeyboard* keyboard = nullptr;
    KeyboardControlButton* modeButton = nullptr;
    KeyboardControlButton* scalesButton = nullptr;
    QActionGroup* modeGroup = nullptr;

    std::function<void(int mode)> modeChosen;
    std::function<void()> scalesClicked;
};

class FretboardPanel : public QWidget {
public:
    explicit FretboardPanel(int mode);
    ~FretboardPanel() override;

    // Checks the entry whose data is the mode, shows its text on the button and fits the widths to it.
    void showMode(int mode);
    // The panel as high as the fretboard; true when that changed it.
    bool fitHeight();

    Fretboard* fretboard = nullptr;
    KeyboardControlButton* modeButton = nullptr;
    KeyboardControlButton* scalesButton = nullptr;

    std::function<void(int mode)> modeChosen;
    std::function<void()> scalesClicked;
};
