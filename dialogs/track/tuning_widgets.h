#pragma once
// The widgets of one string row of the track dialog's "Tuning" box: the pitch box that shows note names, the small
// step buttons, the drawing of the string, and the capo bar across the strings; and the pitch names they share.
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

namespace tesk {

// "C4" for 60: the sharp-only pitch class and the octave pitch / 12 - 1.
QString pitchName(int pitch);

class TuningPitchEdit : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& position) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};

class TuningStepButton : public QToolButton {
public:
    TuningStepButton(QWidget* parent, int step);

    int step;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TuningStringLine : public QWidget {
public:
    using QWidget::QWidget;

    // A string of pitch p is drawn 2^((64 - p) / 18) pixels thick, within 0.65 to 6.
    static double thickness(int pitch);

    int pitch = 64;
    bool twelveString = false;
    bool shortFifth = false;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TuningCapoOverlay : public QWidget {
public:
    using QWidget::QWidget;

    int capo = 0;
    int stringCount = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}
