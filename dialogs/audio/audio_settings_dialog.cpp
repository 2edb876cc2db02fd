/*
 * Builds a dialog with one row of controls for each of four output ports and turns the user's
 * choices back into values to store. The constructor fills the rows from the stored settings and
 * then connects them; from there on a change of a device box refreshes that row's sample button
 * and the line that names the port of the clicks. The boxes themselves hold the state, so
 * chosenPorts reads the widgets and has to be called while the dialog still exists.
 */
#include "dialogs/audio/audio_settings_dialog.h"

#include "dialogs/audio/click_port.h"
#include "dialogs/button_box.h"
#include "dialogs/dialog_failure.h"
#include "dialogs/modal_runner.h"
#include "playback/main_playback.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace tesk::dialogs {

namespace {
// Compared with the data of an entry, not with its visible text, so the wording of that entry can
// change without touching the checks below.
const QString noOutputDevice = QStringLiteral("@none");
}

QString liveInputText(const LiveInput& input)
{
    // Off is tested first, so a device that is still stored while the input is disabled is not
    // named. The closing sentence about Settings follows in all three cases.
    QString state;
    if (!input.enabled)
        state = QStringLiteral("Live MIDI note input is off.");
    else if (input.device.isEmpty())
        state = QStringLiteral("Live MIDI note input is on, but no input device is chosen.");
    else
        state = QStringLiteral("Notes played on %1 are entered at the cursor.").arg(input.device);
    return state + QStringLiteral(" The input device and its options are set in Settings \u25b8 MIDI Inputs.");
}

AudioSettings::AudioSettings(const QList<AudioOutput>& outputs, const PortOutputs& ports,
                             std::function<void(int index)> sample, QWidget* parent, const LiveInput& liveInput)
    : QDialog(parent), playSample(std::move(sample))
{
    setObjectName(QStringLiteral("AudioSettingsDialog"));
    setWindowTitle(QStringLiteral("Audio Settings"));
    resize(550, 300);
    auto* layout = new QVBoxLayout(this);

    auto* outputGroup = new QGroupBox(QStringLiteral("MIDI outputs"), this);
    auto* grid = new QGridLayout(outputGroup);
    grid->addWidget(new QLabel(QStringLiteral("Device"), outputGroup), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Delay"), outputGroup), 0, 2);
    for (std::size_t port = 0; port < rows.size(); ++port) {
        // Port 1's widgets keep the names they had when the dialog held only that port.
        const QString suffix = port == 0 ? QString() : QString::number(port + 1);
        // Grid row 0 holds the headings, so index 2 becomes "Port 3" in grid row 3, with "3" as
        // its object name suffix.
        const int line = int(port) + 1;
        PortRow& row = rows[port];
        grid->addWidget(new QLabel(QStringLiteral("Port %1").arg(port + 1), outputGroup), line, 0);

        row.device = new QComboBox(outputGroup);
        row.device->setObjectName(QStringLiteral("AudioOutput") + suffix);
        int current = -1;
        for (const AudioOutput& output : outputs) {
            // The count before addItem is the index this entry is about to get. Testing current <
            // 0 keeps the first match when two outputs share a device.
            if (current < 0 && output.device == ports[port].device)
                current = row.device->count();
            // Entries must stay in the order of outputs, with none skipped: playChosenSample
            // passes the box index on as an index into that list.
            row.device->addItem(output.text, output.device);
        }
        // A stored device that is not in the list falls back to entry 0, and an empty list leaves
        // -1, which the other methods treat as nothing chosen. This runs before the connections
        // are made, because updateClickPort reads all four rows and the label, which do not exist
        // yet.
        row.device->setCurrentIndex(current >= 0 ? current : (outputs.isEmpty() ? -1 : 0));
        grid->addWidget(row.device, line, 1);

        row.delay = new QSpinBox(outputGroup);
        row.delay->setObjectName(QStringLiteral("AudioDelay") + suffix);
        // The range has to come before setValue: a spin box starts with 0 to 99 and would turn a
        // stored -120 into 0. A value beyond the range is clamped too, so 700 is shown and
        // returned as 500.
        row.delay->setRange(-500, 500);
        row.delay->setSuffix(QStringLiteral(" ms"));
        row.delay->setSingleStep(10);
        row.delay->setValue(ports[port].delayMs);
        row.delay->setToolTip(QStringLiteral(
            "Negative sends notes before the playhead; positive sends later. Applied at next playback."));
        grid->addWidget(row.delay, line, 2);

        row.sample = new QPushButton(QStringLiteral("Play sample"), outputGroup);
        row.sample->setObjectName(QStringLiteral("AudioSample") + suffix);
        // Push buttons in a dialog are auto-default, so without this Enter could play a sample
        // instead of accepting the dialog.
        row.sample->setAutoDefault(false);
        grid->addWidget(row.sample, line, 3);

        // The port is captured by value because the loop variable is gone by the time of a click,
        // while rows is a member that lives as long as the dialog.
        connect(row.sample, &QPushButton::clicked, this,
                [this, port] { guardedReaction(*this, [this, port] { playChosenSample(rows[port]); }); });
        connect(row.device, &QComboBox::currentIndexChanged, this, [this, port] {
            updateSampleButton(rows[port]);
            updateClickPort();
        });
        updateSampleButton(row);
    }
    grid->setColumnStretch(1, 1);

    // Set a port to "None" and the clicks move to the next port with an output: the user sees where they go.
    clickPort = new QLabel(outputGroup);
    clickPort->setObjectName(QStringLiteral("AudioClickPort"));
    // A device name goes into this text, and the plain format keeps QLabel from reading a name
    // with tags in it as rich text.
    clickPort->setTextFormat(Qt::PlainText);
    clickPort->setWordWrap(true);
    grid->addWidget(clickPort, int(rows.size()) + 1, 0, 1, 4);
    updateClickPort();

    auto* patchForm = new QFormLayout;
    auto* patch = new QComboBox(outputGroup);
    patch->setObjectName(QStringLiteral("AudioPatch"));
    patch->addItem(QStringLiteral("General MIDI"));
    patchForm->addRow(QStringLiteral("Instrument patch"), patch);
    grid->addLayout(patchForm, int(rows.size()) + 2, 0, 1, 4);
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
                                "Each track plays through the output of its port (the Port column of the track "
                                "list); only the ports of the tracks played and of the metronome are opened. "
                                "Pitch-limit options are configured in Settings \u25b8 MIDI Outputs. Negative delay "
                                "compensates for latency during playback."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    addButtonBox(this, layout);

    // The wrapped texts can need more height than the usual size leaves.
    resize(size().expandedTo(sizeHint()));
}

AudioSettings::~AudioSettings() = default;

PortOutputs AudioSettings::chosenPorts() const
{
    PortOutputs chosen;
    for (std::size_t port = 0; port < rows.size(); ++port)
        chosen[port] = {chosenDevice(rows[port]), rows[port].delay->value()};
    return chosen;
}

QString AudioSettings::chosenDevice(const PortRow& row) const
{
    // Without a current entry the result is empty, which differs from the stored value for "no
    // output"; updateClickPort has to test for both.
    return row.device->currentIndex() < 0 ? QString() : row.device->currentData().toString();
}

void AudioSettings::playChosenSample(const PortRow& row)
{
    const int index = row.device->currentIndex();
    // The entry without an output has nothing to play on.
    if (index < 0 || chosenDevice(row) == noOutputDevice || !playSample)
        return;
    playSample(index);
}

void AudioSettings::updateClickPort()
{
    // Each slot holds the port's own index when it has an output and -1 when it has none: with
    // only port 1 set to no output the array is -1, 1, 2, 3. metronomePort answers with a port
    // number counted from 1, hence the subtractions below.
    std::array<int, 4> devices{};
    for (std::size_t port = 0; port < rows.size(); ++port) {
        const QString chosen = chosenDevice(rows[port]);
        devices[port] = chosen.isEmpty() || chosen == noOutputDevice ? -1 : int(port);
    }
    const int port = metronomePort(devices);
    const PortRow& row = rows[std::size_t(port - 1)];
    // The port named may itself have no output, and the empty string then selects the "not heard"
    // wording.
    clickPort->setText(clickPortText(port, devices[std::size_t(port - 1)] >= 0 ? row.device->currentText() : QString()));
}

void AudioSettings::updateSampleButton(const PortRow& row)
{
    // These are the conditions on the entry that playChosenSample checks as well, so the two must
    // change together.
    row.sample->setEnabled(row.device->currentIndex() >= 0 && chosenDevice(row) != noOutputDevice);
}

std::optional<PortOutputs> chooseAudioSettings(const ModalRunner& runner, const QList<AudioOutput>& outputs,
                                               const PortOutputs& ports, std::function<void(int index)> playSample,
                                               QWidget* parent, const LiveInput& input)
{
    AudioSettings dialog(outputs, ports, std::move(playSample), parent, input);
    // An empty optional means cancelled, which a caller can tell apart from accepting the dialog
    // with nothing changed.
    if (runner.run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenPorts();
}

}
