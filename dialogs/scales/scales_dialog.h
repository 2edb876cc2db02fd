#pragma once
// "Scales": a root and a scale of the library shown on twelve note buttons and a two-octave keyboard, heard as a
// whole, by degree or by key; every change is handed to the window at once (scaleChanged), which lights it on
// the keyboard panel and stores it.
#include "scales/scale_library.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace tesk::dialogs {

class ScaleKeyboard;

class Scales : public QDialog {
public:
    // library: the scales offered; the program's own unless a test hands in another. It must outlive the dialog.
    explicit Scales(QWidget* parent, const scaleLibrary::Library& library = scaleLibrary::definitions());
    ~Scales() override;

    // Shows a root (clamped to 0..11) and a scale; an index outside the library shows none.
    void setScale(int root, int scaleIndex);
    void clearScale();
    void refresh();
    // What Listen plays: the scale from the root up to the root an octave higher, and down again.
    QList<int> scaleNotes() const;
    // The root row, 0 without one.
    int root() const;

    // Stops what Listen started, however the dialog closes.
    void done(int r) override;

    QListWidget* rootList = nullptr;
    QTreeWidget* scaleTree = nullptr;
    int scaleIndex = -1;
    ScaleKeyboard* keyboard = nullptr;
    std::array<QToolButton*, 12> degreeButtons{};
    QPushButton* listenButton = nullptr;
    std::function<void()> scaleChanged;
    std::function<void()> detectRequested;
    std::function<void(const QList<int>& notes)> listen;
    std::function<void()> stopListening;

private:
    const scaleLibrary::ScaleDefinition* currentScale() const;

    const scaleLibrary::Library& library_;
};

}
