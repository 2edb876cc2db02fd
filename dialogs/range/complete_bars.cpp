/*
 * Builds the dialog from a Range box and a button box, and lets the range's track list decide
 * whether OK can be pressed. The check runs once while building and again on each change of a list
 * item.
 */
#include "dialogs/range/complete_bars.h"

#include "dialogs/button_box.h"
#include "dialogs/range/range_box.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesk::dialogs {

CompleteBars::CompleteBars(const Json& song, int track, int bar, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CompleteBarsDialog"));
    setWindowTitle(QStringLiteral("Complete Bars with Rests"));
    auto* layout = new QVBoxLayout(this);
    range = new Range(song, track, bar, this);
    layout->addWidget(range);
    QPushButton* ok = addButtonBox(this, layout)->button(QDialogButtonBox::Ok);
    QListWidget* tracks = range->trackScope;
    const auto anyTrackChecked = [tracks] {
        for (int i = 0; i < tracks->count(); ++i)
            if (tracks->item(i)->checkState() == Qt::Checked)
                return true;
        return false;
    };
    // The signal connected below reports only later changes, so the state at opening has to be
    // applied here.
    ok->setEnabled(anyTrackChecked());
    connect(tracks, &QListWidget::itemChanged, ok, [ok, anyTrackChecked] { ok->setEnabled(anyTrackChecked()); });
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

CompleteBars::~CompleteBars() = default;

}
