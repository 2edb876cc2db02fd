/*
 * Builds a fixed-size dialog with two radio groups and turns the chosen position into a track
 * index. The button ids given here are the values the caller reads from the groups, and the
 * position ids are what addTrackIndex expects.
 */
#include "dialogs/track/add_track_dialog.h"

#include "dialogs/track/instrument_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>

namespace tesk {

AddTrackDialog::AddTrackDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AddTrackDialog"));
    setWindowTitle(QStringLiteral("Add a Track"));
    fixedDialogLook(this, QSize(270, 175));
    typeGroup = new QButtonGroup(this);
    positionGroup = new QButtonGroup(this);

    auto* type = new QGroupBox(QStringLiteral("Type"), this);
    type->setGeometry(12, 9, 130, 57);
    auto* instrument = new QRadioButton(QStringLiteral("Instrument"), type);
    instrument->setObjectName(QStringLiteral("AddTrackInstrument"));
    instrument->setGeometry(8, 17, 114, 17);
    auto* drums = new QRadioButton(QStringLiteral("Drums"), type);
    drums->setObjectName(QStringLiteral("AddTrackPercussion"));
    drums->setGeometry(8, 35, 114, 17);
    typeGroup->addButton(instrument, 0);
    typeGroup->addButton(drums, 1);
    instrument->setChecked(true);

    auto* position = new QGroupBox(QStringLiteral("Position"), this);
    position->setGeometry(12, 73, 130, 89);
    const char* texts[] = {"First", "Last", "Before", "After"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(texts[i]), position);
        button->setObjectName(QStringLiteral("AddTrack") + QString::fromLatin1(texts[i]));
        // Rows are 16 pixels apart: the tops are 15, 31, 47 and 63, and the last button ends at
        // 80, inside the box's height of 89.
        button->setGeometry(8, 15 + 16 * i, 114, 17);
        positionGroup->addButton(button, i);
    }
    positionGroup->button(1)->setChecked(true);
    fixedButtonBox(this, QRect(159, 14, 97, 57), Qt::Vertical);
}

// With 4 tracks and the cursor on track 1, first gives 0, before gives 1, after gives 2 and last
// gives 4. The clamp keeps a cursor outside the tracks within 0 to trackCount, which must not be
// negative.
int addTrackIndex(int positionId, int cursorTrack, int trackCount)
{
    switch (positionId) {
    case 0: return 0;
    case 2: return std::clamp(cursorTrack, 0, trackCount);
    case 3: return std::clamp(cursorTrack + 1, 0, trackCount);
    // Covers "Last" and also -1, the id a button group reports when nothing is checked.
    default: return trackCount;
    }
}

}
