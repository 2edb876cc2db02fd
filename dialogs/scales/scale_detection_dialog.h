#pragma once
// "Intelligent Scale Detection": rates every root with every eligible library scale over the score, a bar range
// or the range selection and lists the 25 best; "Set Scale" hands the chosen pair to the caller.
#include "dialogs/range/pitch_tool_scope.h"
#include "model/json.h"
#include "scales/scale_library.h"
#include "tools/scale_detection.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QLabel;
class QTreeWidget;

namespace tesk::dialogs {

class IntelligentScaleDetection : public QDialog {
public:
    // song must outlive the dialog, and so must library (the program's own unless a test hands in another).
    IntelligentScaleDetection(const Json& song, int trackIndex, int barIndex, QWidget* parent,
                              const scaleLibrary::Library& library = scaleLibrary::definitions());
    ~IntelligentScaleDetection() override;

    // Rates the candidates of the current settings and lists them. A score it cannot read leaves the list empty
    // with the reason in its tool tip.
    void detectScales();
    // Hands the current row to scaleChosen and closes; nothing without a row or a callback.
    void applySelectedScale();
    // Takes the range selection, chooses "Selection only" and analyses it.
    void handSelection(const HandedSelection& selection);

    const Json& song;
    // Per track, the semitones its page adds to its sound: the notes are read at their sound, and a chosen root
    // is handed back in the frame the cursor's track is shown in.
    std::vector<int> transpositions;
    int trackIndex = 0;
    int barIndex = 0;
    int selectionFirstBar = -1;
    int selectionLastBar = -1;
    int selectionVoice = 0;
    std::int64_t selectionFirstTick = 0;
    std::int64_t selectionLastTick = 0;
    bool selectionWholeBars = false;
    QRadioButton* barRangeButton = nullptr;
    QRadioButton* selectionButton = nullptr;
    QRadioButton* wholeTrackButton = nullptr;
    QSpinBox* firstBar = nullptr;
    QSpinBox* lastBar = nullptr;
    QCheckBox* allTracksBox = nullptr;
    QCheckBox* diatonicOnlyBox = nullptr;
    QTreeWidget* results = nullptr;
    QPushButton* setScaleButton = nullptr;
    // The pitch frame of the listed scales ("Sounding pitch" or the written pitch of a transposed track).
    QLabel* frameLabel = nullptr;
    std::function<void(int root, int scaleIndex)> scaleChosen;

private:
    const scaleLibrary::Library& library_;
    // The song's notes read once for every analysis; callers never change the song while the dialog lives.
    std::optional<editing::WeighedSong> weighed_;
};

}
