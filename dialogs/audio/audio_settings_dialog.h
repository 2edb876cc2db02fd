#pragma once
// The outputs of the four ports in a small dialog: which device plays the tracks of each port, the delay that makes
// up for its latency, and a sample note on the chosen device.
#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tesk::dialogs {

class ModalRunner;

// One entry of the window's output box: its text and what the preferences store for it, "@none" for the entry
// that is no output, else the device's name.
struct AudioOutput {
    QString text;
    QString device;
};

// What the preferences hold for live MIDI note input, which this dialog shows but does not edit.
struct LiveInput {
    bool enabled = false;
    QString device;
};

// The sentence the dialog shows for the live input: what it does now and where it is chosen.
QString liveInputText(const LiveInput& input);

// What the preferences hold for one output port: the device as stored ("@none" for no output, empty when there is
// no entry to choose) and its delay in milliseconds.
struct PortOutput {
    QString device;
    int delayMs = 0;

    bool operator==(const PortOutput&) const = default;
};

using PortOutputs = std::array<PortOutput, 4>; // ports 1..4

class AudioSettings : public QDialog {
public:
    // Each port shows the first entry of outputs whose device is the one stored for it, else the first entry.
    // playSample receives the index of the chosen entry in outputs.
    AudioSettings(const QList<AudioOutput>& outputs, const PortOutputs& ports, std::function<void(int index)> playSample,
                  QWidget* parent, const LiveInput& input = {});
    ~AudioSettings() override;

    // What the preferences store for the entry chosen for each port, and its delay.
    PortOutputs chosenPorts() const;

private:
    struct PortRow {
        QComboBox* device = nullptr;
        QSpinBox* delay = nullptr;
        QPushButton* sample = nullptr;
    };

    QString chosenDevice(const PortRow& row) const;
    void playChosenSample(const PortRow& row);
    void updateSampleButton(const PortRow& row);
    // Says which port the metronome and the count-in click on with the outputs chosen now.
    void updateClickPort();

    std::function<void(int)> playSample;
    std::array<PortRow, 4> rows;
    QLabel* clickPort = nullptr;
};

// Runs the dialog; the outputs of the ports when it was accepted.
std::optional<PortOutputs> chooseAudioSettings(const ModalRunner& runner, const QList<AudioOutput>& outputs,
                                               const PortOutputs& ports, std::function<void(int index)> playSample,
                                               QWidget* parent, const LiveInput& input = {});

}
