#pragma once
// The small dialog that reassigns one drum pad: its sound (any MIDI drum note, by its General MIDI name) and the
// string it prefers in the tablature.
#include "panels/percussion_pad_settings.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace tesk::panels {

class PercussionPadEditor : public QDialog {
public:
    PercussionPadEditor(const PercussionPadAssignment& pad, QWidget* parent);

    // What the sound list and the string box hold now.
    PercussionPadAssignment assignment() const;

private:
    QComboBox* sound = nullptr;
    QSpinBox* string = nullptr;
};

}
