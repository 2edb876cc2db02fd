/*
 * Edits the two repeat marks of a bar header, each in its own small dialog. Both keep the header
 * as passed in and a result copy; accept() rebuilds the result from the header and sets one
 * member, so the others pass through and cancelling changes nothing.
 */
#include "dialogs/bar/repeat_dialogs.h"

#include "dialogs/bar/bar_dialog_frame.h"
#include "dialogs/dialog_failure.h"
#include "editing/json_read.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tesk {

AlternateEndingsDialog::AlternateEndingsDialog(const Json& header_, QWidget* parent)
    : QDialog(parent)
    , header(header_)
    , result(header_)
{
    setObjectName(QStringLiteral("AlternateEndingsDialog"));
    setWindowTitle(QStringLiteral("Alternate Ending"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    auto* group = new QGroupBox(QStringLiteral("Alternate Ending"), this);
    auto* grid = new QGridLayout(group);
    grid->setSpacing(12);
    const std::int64_t mask = editing::integerOr(header, "repeatAlternative", 0);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QStringLiteral("%1.").arg(i + 1), group);
        box->setObjectName(QStringLiteral("AlternateEnding_%1").arg(i + 1));
        // Bit i stands for ending i + 1, so a mask of 5 ticks "1." and "3.". The test for a
        // positive mask keeps -1, which has every bit set, from ticking all eight.
        box->setChecked(mask > 0 && ((mask >> i) & 1) != 0);
        grid->addWidget(box, i / 4, i % 4);
        boxes << box;
    }
    layout->addWidget(group);
    barDialogs::addButtonBox(this, layout);
    setFixedSize(sizeHint());
}

AlternateEndingsDialog::~AlternateEndingsDialog() = default;

// Reverses the constructor's reading: boxes 1 and 3 give 1 | 4 = 5, and no box gives 0.
void AlternateEndingsDialog::accept()
{
    dialogs::guardedReaction(*this, [this] {
        int mask = 0;
        for (int i = 0; i < boxes.size(); ++i)
            if (boxes[i]->isChecked())
                mask |= 1 << i;
        result = header;
        result["repeatAlternative"] = mask;
        QDialog::accept();
    });
}

RepeatCloseDialog::RepeatCloseDialog(const Json& header_, QWidget* parent)
    : QDialog(parent)
    , header(header_)
    , result(header_)
{
    setObjectName(QStringLiteral("RepeatCloseDialog"));
    setWindowTitle(QStringLiteral("Repeat Close"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Play"), this));
    count = new QSpinBox(this);
    count->setObjectName(QStringLiteral("RepeatCount"));
    count->setFixedWidth(72);
    // A stored count is one below the plays; the save keeps at most 255 repeats.
    const int plays = static_cast<int>(std::clamp<std::int64_t>(editing::integerOr(header, "repeatClose", -1), -1, 255)) + 1;
    // The range grows for large counts: a stored 149 means 150 plays and a maximum of 150, not 99.
    // A missing count reads as -1, giving 0 plays, and the box then starts at 2.
    count->setRange(2, std::max(plays, 99));
    count->setValue(std::max(plays, 2));
    row->addWidget(count);
    row->addWidget(new QLabel(QStringLiteral("times"), this));
    layout->addLayout(row);
    barDialogs::addButtonBox(this, layout);
    setFixedSize(sizeHint());
}

RepeatCloseDialog::~RepeatCloseDialog() = default;

void RepeatCloseDialog::accept()
{
    dialogs::guardedReaction(*this, [this] {
        result = header;
        // Undoes the + 1 of the constructor, so 2 plays are stored as 1.
        result["repeatClose"] = count->value() - 1;
        QDialog::accept();
    });
}

}
