#pragma once
// The MIDI export dialog: the score's tracks with four choices each (include, guitar treatment, split at program
// changes, clean controllers), a drum map for percussion tracks and the global options.
#include "formats/midi/drum_maps.h"
#include "formats/midi/export_options.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tesk {
class Score;
}

namespace tesk::midiExport {

class ExportMidiDialog : public QDialog {
public:
    // Reads the score while it is built; the drum maps come from the assets folder's "drums" folder.
    ExportMidiDialog(const Score& score, const Options& options, QWidget* parent, const QString& assetsDirectory);
    ~ExportMidiDialog() override;

    // One per score track; a disabled box counts as unchecked.
    std::vector<TrackOptions> trackOptions() const;
    std::vector<bool> includedTracks() const;
    Options options() const;
    // The chosen drum map; none for "General MIDI".
    std::optional<DrumMap> drumMap() const;

    QComboBox* drumMapCombo = nullptr;

private:
    struct RowBoxes {
        QCheckBox* exportBox = nullptr;
        QCheckBox* rivare = nullptr;
        QCheckBox* split = nullptr;
        QCheckBox* clean = nullptr;
    };

    void updateExportButton();

    QCheckBox* splitUnmapped_ = nullptr;
    QCheckBox* alwaysClean_ = nullptr;
    QCheckBox* alwaysShreddage_ = nullptr;
    QCheckBox* alwaysSplit_ = nullptr;
    QCheckBox* markers_ = nullptr;
    std::vector<DrumMap> drumMaps_;
    std::vector<RowBoxes> rows_;
    std::vector<bool> guitarTracks_;
    QPushButton* exportButton_ = nullptr;
};

// A guitar (or electric bass) track, by its program or any program a mix-table change gives it; never percussion.
bool isGuitarTrack(const Score& score, std::size_t track);

}
