#include "dialogs/audio/audio_settings_dialog.h"

#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/modal_runner.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace tesk::dialogs {

namespace {
const QString noOutputDevice = QStringLiteral("@none");
}

QString liveInputText(const LiveInput& input)
{
    QString state;
    if (!input.enabled)
        state = QStringLiteral("Live MIDI note input is off.");
    else if (input.device.isEmpty())
        state = QStringLiteral("Live MIDI note input is on, but no input device is chosen.");
    else
        state = QStringLiteral("Notes played on %1 are entered at the cursor.").arg(input.device);
    return state + QStringLiteral(" The input device and its options are set in Settings \u25b8 MIDI Inputs.");
}

AudioSettings::AudioSettings(const QList<AudioOutput>& outputs, const QString& currentOutput, int delay,
                             std::function<void(int index)> sample, QWidget* parent, const LiveInput& liveInput)
    : QDialog(parent), playSample(std::move(sample))
{
    setObjectName(QStringLiteral("AudioSettingsDialog"));
    setWindowTitle(QStringLiteral("Audio Settings"));
    resize(550, 300);
    auto* layout = new QVBoxLayout(this);

    auto* outputGroup = new QGroupBox(QStringLiteral("MIDI output"), this);
    auto* form = new QFormLayout(outputGroup);
    deviceBox = new QComboBox(outputGroup);
    deviceBox->setObjectName(QStringLiteral("AudioOutput"));
    int current = -1;
    for (const AudioOutput& output : outputs) {
        if (current < 0 && output.text == currentOutput)
            current = deviceBox->count();
        deviceBox->addItem(output.text, output.device);
    }
    deviceBox->setCurrentIndex(current >= 0 ? current : (outputs.isEmpty() ? -1 : 0));
    form->addRow(QStringLiteral("Device"), deviceBox);

    delayBox = new QSpinBox(outputGroup);
    delayBox->setObjectName(QStringLiteral("AudioDelay"));
    delayBox->setRange(-500, 500);
    delayBox->setSuffix(QStringLiteral(" ms"));
    delayBox->setSingleStep(10);
    delayBox->setValue(delay);
    delayBox->setToolTip(QStringLiteral(
        "Negative sends notes before the playhead; positive sends later. Applied at next playback."));
    form->addRow(QStringLiteral("Delay"), delayBox);

    auto* patch = new QComboBox(outputGroup);
    patch->setObjectName(QStringLiteral("AudioPatch"));
    patch->addItem(QStringLiteral("General MIDI"));
    form->addRow(QStringLiteral("Instrument patch"), patch);

    sampleButton = new QPushButton(QStringLiteral("Play sample"), outputGroup);
    sampleButton->setObjectName(QStringLiteral("AudioSample"));
    sampleButton->setAutoDefault(false);
    form->addRow(sampleButton);
    layout->addWidget(outputGroup);

    auto* inputGroup = new QGroupBox(QStringLiteral("MIDI input"), this);
    auto* inputLayout = new QVBoxLayout(inputGroup);
    auto* inputNote = new QLabel(liveInputText(liveInput), inputGroup);
    inputNote->setObjectName(QStringLiteral("AudioInputState"));
    inputNote->setTextFormat(Qt::PlainText);
    inputNote->setWordWrap(true);
    inputLayout->addWidget(inputNote);
    // Shown, not chosen here: the preferences own the input.
    auto* input = new QComboBox(inputGroup);
    input->setObjectName(QStringLiteral("AudioInput"));
    input->addItem(liveInput.enabled && !liveInput.device.isEmpty() ? liveInput.device : QStringLiteral("None"));
    input->setEnabled(false);
    inputLayout->addWidget(input);
    layout->addWidget(inputGroup);

    auto* note = new QLabel(QStringLiteral(
                                "All tracks play through the selected output. Additional output ports and pitch-limit "
                                "options are configured in Settings > MIDI Outputs. Negative delay compensates for "
                                "latency during playback."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    addButtonBox(this, layout);

    connect(sampleButton, &QPushButton::clicked, this, [this] { guardedReaction(*this, [this] { playChosenSample(); }); });
    connect(deviceBox, &QComboBox::currentIndexChanged, this, [this] { updateSampleButton(); });
    updateSampleButton();
    // The wrapped texts can need more height than the usual size leaves.
    resize(size().expandedTo(sizeHint()));
}

AudioSettings::~AudioSettings() = default;

QString AudioSettings::chosenDevice() const
{
    return deviceBox->currentIndex() < 0 ? QString() : deviceBox->currentData().toString();
}

int AudioSettings::delayMs() const
{
    return delayBox->value();
}

void AudioSettings::playChosenSample()
{
    const int index = deviceBox->currentIndex();
    // The entry without an output has nothing to play on.
    if (index < 0 || chosenDevice() == noOutputDevice || !playSample)
        return;
    playSample(index);
}

void AudioSettings::updateSampleButton()
{
    sampleButton->setEnabled(deviceBox->currentIndex() >= 0 && chosenDevice() != noOutputDevice);
}

std::optional<AudioChoice> chooseAudioSettings(const ModalRunner& runner, const QList<AudioOutput>& outputs,
                                               const QString& currentOutput, int delayMs,
                                               std::function<void(int index)> playSample, QWidget* parent,
                                               const LiveInput& input)
{
    AudioSettings dialog(outputs, currentOutput, delayMs, std::move(playSample), parent, input);
    if (runner.run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return AudioChoice{dialog.chosenDevice(), dialog.delayMs()};
}

}
