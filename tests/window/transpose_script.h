#pragma once
// The answers of a user who transposes the whole of the current track, or of every track, by some semitones with
// Tools ▸ Transpose and lets the notes that leave the neck be deleted when asked.
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

#include "tests/common/modal_script.h"

namespace tesk::testing {

inline std::function<void(QDialog&)> transposeWholeTracks(int semitones, bool everyTrack)
{
    return [semitones, everyTrack](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("TransposeDialog")) {
            widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
            tick(dialog, QStringLiteral("TransposeAllTracks"), everyTrack);
            widgetNamed<QSpinBox>(dialog, "Semitones").setValue(semitones);
            press(dialog, QDialogButtonBox::Ok);
            return;
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Delete Unplayable Notes"))
                button->click();
    };
}

inline std::function<void(QDialog&)> transposeEveryTrack(int semitones)
{
    return transposeWholeTracks(semitones, true);
}

inline std::function<void(QDialog&)> transposeCurrentTrack(int semitones)
{
    return transposeWholeTracks(semitones, false);
}

}
