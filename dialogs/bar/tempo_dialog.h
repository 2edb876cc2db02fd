#pragma once
// The starting tempo of the song: beats per minute, a free description and whether the score shows the mark,
// with a link that sends the user on to the mix table for tempo changes in the middle of the song.
#include "model/json.h"

#include <QDialog>
#include <QLabel>

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace tesk {

namespace barDialogs {

// A quarter note from the music font followed by "=", in front of the tempo value.
class QuarterEqualsLabel : public QLabel {
public:
    QuarterEqualsLabel(QString fontFamily, QWidget* parent);
    ~QuarterEqualsLabel() override;

    QString fontFamily;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}

class TempoDialog : public QDialog {
public:
    TempoDialog(const Json& song, QWidget* parent, QString musicFontFamily);
    ~TempoDialog() override;

    // Writes {"tempo", "tempoName", "hideTempo"} into `result` and closes; a description the save cannot hold
    // is refused with a message in the dialog.
    void accept() override;

    Json initial;
    QSpinBox* bpm = nullptr;
    QLineEdit* name = nullptr;
    QCheckBox* hidden = nullptr;
    QLabel* message = nullptr;
    Json result;
    bool mixTableRequested = false;
};

}
