#pragma once
// The column of 128 piano keys left of the canvas, each on its pitch row, named by note (every C) or by drum on a
// percussion track, greyed where no string reaches the pitch, highlighted for the notes the window shows. A left
// click enters a note of that pitch at the cursor; a right click selects every note of the pitch.
#include <QString>
#include <QWidget>

#include <functional>
#include <set>

class PianoRollCanvas;
class QAbstractScrollArea;

class PianoRollKeyboardGutter : public QWidget {
public:
    PianoRollKeyboardGutter(PianoRollCanvas* canvas, QAbstractScrollArea* scrollArea, QWidget* parent);
    ~PianoRollKeyboardGutter() override;

    // A pitch's name: "C4" for 60, "C-1" for 0, "G9" for 127.
    static QString label(int pitch);

    std::set<int> highlighted;
    // Right click: select the pitch's notes, adding with Shift. Empty: the canvas selects directly.
    std::function<void(int pitch, bool additive)> selectRequested;
    std::function<void(const QString& message)> reportError;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PianoRollCanvas* canvas_;
    QAbstractScrollArea* scrollArea_;
};
