#pragma once
// "Add a Track": whether the new track is an instrument or a drum track, and where it goes among the tracks.
#include <QDialog>

class QButtonGroup;

namespace tesk {

class AddTrackDialog : public QDialog {
public:
    explicit AddTrackDialog(QWidget* parent);

    // 0 instrument, 1 drums.
    QButtonGroup* typeGroup = nullptr;
    // 0 first, 1 last, 2 before the cursor track, 3 after it.
    QButtonGroup* positionGroup = nullptr;
};

// Where the chosen position puts the new track among trackCount tracks, the cursor on cursorTrack.
int addTrackIndex(int positionId, int cursorTrack, int trackCount);

}
