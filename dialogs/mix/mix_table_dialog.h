#pragma once
// The mix-table change of one beat: from that beat on, a track's program, volume and pan, or the song's tempo,
// at once or over a number of beats. Rows the change does not set start from the mix in force there.
#include "model/json.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace tesk::dialogs {

class MixTable : public QDialog {
public:
    // change: null or a "MixTableChange"; values: the mix in force (tesk::mixing::valuesAt).
    MixTable(const Json& change, const QStringList& programNames, QWidget* parent, const Json& values, bool percussion);
    ~MixTable() override;

    void accept() override;

    // A tempo placed inside this beat (by its file, or by an edit that handed it on): its value and where in the
    // bar, such as "beat 4" or "an eighth after beat 4".
    struct ImportedTempo {
        int tempo = 0;
        QString where;
    };
    // Tempos stand inside this beat, which starts at `beatStart` (such as "beat 1"): `tempos` lists each where it
    // is heard, the change's own tempo first when it has one, which stands after the beat's start when
    // firstBetween. The line under the rows says so, and OK asks before it moves that tempo to the beat's start, or
    // drops them all when the tempo row is turned off: a beat holds one tempo change, at its start, so the others
    // are to have beats of their own at their times. Beside a change without a tempo of its own they all stay.
    void showImportedTempos(const std::vector<ImportedTempo>& tempos, bool firstBetween, const QString& beatStart);
    // Whether the tempos inside the beat stay, going to beats of their own (the caller places them): unless the
    // tempo row of a change that had a tempo is turned off.
    bool keepsImportedTempos() const;
    // Asks the question; true when the user agrees. Without it nothing is asked.
    std::function<bool(const QString& question)> confirm;

    bool cleared = false;
    Json initialChange;
    std::array<QCheckBox*, 8> enableBoxes{};
    std::array<QCheckBox*, 8> allTracksBoxes{};
    std::array<QSpinBox*, 8> valueBoxes{};
    std::array<QComboBox*, 8> durationBoxes{};
    std::array<int, 8> initialValues{};
    std::array<int, 8> initialDurations{};
    std::array<bool, 8> initialAllTracks{};
    QComboBox* instrumentBox = nullptr;
    QComboBox* tempoNameBox = nullptr;
    QCheckBox* hideTempoBox = nullptr;
    // Says why OK did nothing (a tempo name the save cannot hold).
    QLabel* problemLabel = nullptr;
    QLabel* betweenBeatsLabel = nullptr;
    Json result;

private:
    void buildResult();
    // The question OK asks about a tempo imported between beats; empty when there is nothing to ask.
    QString betweenBeatsQuestion() const;

    std::vector<ImportedTempo> importedTempos;
    bool firstTempoBetween = false;
    QString beatPlace;
};

}
