#pragma once
// The output of the first port in a small dialog: which device plays the score, the delay that makes up for its
// latency, and a sample note on the chosen device. The other ports live in the preferences.
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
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

class AudioSettings : public QDialog {
public:
    // playSample receives the index of the chosen entry in outputs.
    AudioSettings(const QList<AudioOutput>& outputs, const QString& currentOutput, int delayMs,
                  std::function<void(int index)> playSample, QWidget* parent, const LiveInput& input = {});
    ~AudioSettings() override;

    // What the preferences store for the chosen entry; empty when there is none.
    QString chosenDevice() const;
    int delayMs() const;

private:
    void playChosenSample();
    void updateSampleButton();

    std::function<void(int)> playSample;
    QComboBox* deviceBox = nullptr;
    QSpinBox* delayBox = nullptr;
    QPushButton* sampleButton = nullptr;
};

// What an accepted audio settings dialog chose.
struct AudioChoice {
    QString device;
    int delayMs = 0;
};

// Runs the dialog; the choice when it was accepted.
std::optional<AudioChoice> chooseAudioSettings(const ModalRunner& runner, const QList<AudioOutput>& outputs,
                                               const QString& currentOutput, int delayMs,
                                               std::function<void(int index)> playSample, QWidget* parent,
                                               const LiveInput& input = {});

}
