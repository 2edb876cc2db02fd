/*
 * Builds the small dialog that asks for the scope of a clipboard action, with its layout chosen
 * once from the mode string. The constructor creates the whole set of input widgets whatever the
 * mode, lays out those the mode needs and hides the rest, so the hidden ones still hold readable
 * values. Bars are shown counted from 1 and handed back counted from 0. A separate function can
 * later reword the paste question, finding its label by object name.
 */
#include "dialogs/clipboard_range.h"

#include "dialogs/bar_range_order.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk::dialogs {

namespace {

QFrame* sunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The range is set before the value because a spin box clamps to its current range, which by
// default ends at 99: bar 120 of a 200-bar song would otherwise show as 99.
QSpinBox* barBox(QWidget* parent, const char* name, int maximum, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(1, maximum);
    box->setValue(value);
    box->setFixedWidth(65);
    return box;
}

QRadioButton* choice(QWidget* parent, const char* name, const char* text)
{
    auto* button = new QRadioButton(QLatin1String(text), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

}

// The mode is both window title and switch, compared exactly: "Paste" and "Cut" have their own
// layouts, and any other text gets the bar range with the track choice. The bar counts from 0.
ClipboardRange::ClipboardRange(const Json& song, int track, int bar, const QString& mode, bool hasBars,
                               QWidget* parent)
    : QDialog(parent), track(track), mode(mode)
{
    setObjectName(QStringLiteral("BarsDialog"));
    setWindowTitle(mode);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    // Ties the dialog's size to its layout, so it follows when the confirmation text changes
    // length.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const auto headers = song.is_object() && song.contains("measureHeaders") && song.at("measureHeaders").is_array()
                             ? static_cast<int>(song.at("measureHeaders").size())
                             : 0;
    // A song without a header array still gets one bar, keeping the range 1 to 1 valid. A bar past
    // the end is clamped: with 8 headers, bar 9 gives 8 in both boxes.
    const int bars = std::max(headers, 1);
    firstBar = barBox(this, "FirstBar", bars, bar + 1);
    lastBar = barBox(this, "LastBar", bars, bar + 1);
    pasteCount = barBox(this, "PasteCount", 9999, 1);
    keepBarRangeOrdered(firstBar, lastBar);
    // Radio buttons with the same parent exclude each other, so these five form one group. That
    // works because each mode offers either the track pair or the paste places; showing both would
    // need separate button groups.
    allTracks = choice(this, "AllTracks", "All tracks");
    currentTrackOnly = choice(this, "CurrentTrackOnly", "Current track only");
    pasteAtSelection = choice(this, "PasteAtSelection", "Place the clipboard at the selection");
    pasteBeforeSelection = choice(this, "PasteBeforeSelection", "Insert the clipboard before the selection");
    pasteAtEnd = choice(this, "PasteAtEnd", "Add the clipboard at the end of the score");

    const bool paste = mode == QLatin1String("Paste");
    if (!paste) {
        auto* range = new QHBoxLayout;
        range->addWidget(new QLabel(QStringLiteral("Bars"), this));
        range->addStretch();
        range->addWidget(firstBar);
        range->addWidget(new QLabel(QStringLiteral("to"), this));
        range->addWidget(lastBar);
        layout->addLayout(range);
        if (mode != QLatin1String("Cut")) {
            auto* scope = new QGridLayout;
            scope->addWidget(new QLabel(QStringLiteral("Apply to"), this), 0, 0);
            scope->addWidget(currentTrackOnly, 0, 1);
            scope->addWidget(allTracks, 1, 1);
            layout->addLayout(scope);
            currentTrackOnly->setChecked(true);
        } else {
            // Checked although hidden, so the track choice reads as all tracks for a cut.
            allTracks->setChecked(true);
            allTracks->hide();
            currentTrackOnly->hide();
            layout->addWidget(new QLabel(QStringLiteral("Cuts bars on all tracks."), this));
        }
        // These have the dialog as parent but no place in the layout, so left visible they would
        // be drawn over the other widgets.
        for (QWidget* unused : std::initializer_list<QWidget*>{pasteCount, pasteAtSelection, pasteBeforeSelection, pasteAtEnd})
            unused->hide();
    } else {
        auto* confirmation = new QLabel(QStringLiteral("Paste at bar %1?").arg(bar + 1), this);
        confirmation->setObjectName(QStringLiteral("PasteConfirmation"));
        layout->addWidget(confirmation);
        layout->addWidget(sunkenLine(this));
        layout->addWidget(pasteAtSelection);
        layout->addWidget(pasteBeforeSelection);
        layout->addWidget(pasteAtEnd);
        pasteAtSelection->setChecked(true);
        layout->addWidget(sunkenLine(this));
        auto* times = new QHBoxLayout;
        times->addWidget(new QLabel(QStringLiteral("Number of pasting"), this));
        times->addWidget(pasteCount);
        times->addStretch();
        layout->addLayout(times);
        for (QWidget* unused : std::initializer_list<QWidget*>{firstBar, lastBar, allTracks, currentTrackOnly})
            unused->hide();
    }

    layout->addWidget(sunkenLine(this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* apply = buttons->button(QDialogButtonBox::Ok);
    apply->setObjectName(QStringLiteral("ApplyClipboard"));
    // Only pasting depends on hasBars; the other modes can be confirmed without it.
    apply->setEnabled(!paste || hasBars);
    // The typed number is handled before accept() closes the dialog, so it comes ahead of any
    // reading of the result.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        commitTypedNumber(*this);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

ClipboardRange::~ClipboardRange() = default;

// Returns the last bar counted from 0, inclusive. Pasting has no visible range, so the first box
// stands for both ends: opened at bar 4, it holds 5 and this gives 4.
int ClipboardRange::endBar() const
{
    return (mode == QLatin1String("Paste") ? firstBar->value() : lastBar->value()) - 1;
}

// Does nothing for a null dialog or one without the label, which is created in paste mode only. A
// count of 3 with allTracks false gives "Paste 3 bars (current track)?", while 1 drops the plural
// s.
void setPasteConfirmation(QObject* dialog, int barCount, bool allTracks)
{
    auto* label = dialog != nullptr ? dialog->findChild<QLabel*>(QStringLiteral("PasteConfirmation")) : nullptr;
    if (label == nullptr)
        return;
    label->setText(QStringLiteral("Paste %1 bar%2 (%3)?")
                       .arg(barCount)
                       .arg(barCount == 1 ? QString() : QStringLiteral("s"))
                       .arg(allTracks ? QStringLiteral("all tracks") : QStringLiteral("current track")));
}

}
