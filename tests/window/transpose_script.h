#pragma once
// The answers of a user who transposes every track of the score by some semitones with Tools ▸ Transpose and lets
// the notes that leave the neck be deleted when asked.
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

#include "tests/common/modal_script.h"

namespace tesk::testing {

inline std::function<void(QDialog&)> transposeEveryTrack(int semitones)
{
    return [semitones](QDialog& dialog) {
        if (dialog.objectName() == QLatin1String("TransposeDialog")) {
            widgetNamed<QRadioButton>(dialog, "TransposeWholeTrack").click();
            tick(dialog, QStringLiteral("TransposeAllTracks"), true);
            widgetNamed<QSpinBox>(dialog, "Semitones").setValue(semitones);
            press(dialog, QDialogButtonBox::Ok);
            return;
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Delete Unplayable Notes"))
                button->click();
    };
}

}
