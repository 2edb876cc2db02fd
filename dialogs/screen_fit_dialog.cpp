#include "dialogs/screen_fit_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "app/screen_fit.h"

namespace tesk::dialogs {

namespace {

const char* const fittedProperty = "FittedToScreen";

bool exceeds(const QSize& size, const QRect& room)
{
    return size.width() > room.width() || size.height() > room.height();
}

// Moves the dialog's layout into a scroll area; the button box of that layout stays outside, under it. False for
// a dialog without a layout, whose widgets stand at fixed places.
bool scrollContent(QDialog& dialog)
{
    QLayout* content = dialog.layout();
    if (content == nullptr)
        return false;
    QDialogButtonBox* buttons = nullptr;
    for (int i = 0; i < content->count() && buttons == nullptr; ++i)
        buttons = qobject_cast<QDialogButtonBox*>(content->itemAt(i)->widget());
    if (buttons != nullptr)
        content->removeWidget(buttons);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("DialogContent"));
    // Takes the layout from the dialog together with the widgets it holds.
    inner->setLayout(content);
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName(QStringLiteral("DialogScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll, 1);
    if (buttons != nullptr) {
        auto* row = new QVBoxLayout;
        const QMargins margins = content->contentsMargins();
        row->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
        row->addWidget(buttons);
        outer->addLayout(row);
    }
    // A size fixed for the content alone no longer holds for the dialog around the scroll area.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return true;
}

}

QRect availableScreenArea(const QWidget& widget)
{
    const QWidget* window = widget.parentWidget() != nullptr ? widget.parentWidget()->window() : &widget;
    const QScreen* screen = window->screen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void fitDialogToScreen(QDialog& dialog, const QRect& available)
{
    // A message box sizes itself as it shows, wrapping its text within the screen's width: its text measured
    // unwrapped here would put the whole question on one line in a scroll area.
    if (available.isEmpty() || dialog.property(fittedProperty).toBool()
        || qobject_cast<QMessageBox*>(&dialog) != nullptr)
        return;
    dialog.setProperty(fittedProperty, true);
    const QRect room = available.marginsRemoved(windowFrame::assumedFrame);
    dialog.ensurePolished();
    if (QLayout* layout = dialog.layout())
        layout->activate();
    // The size the dialog asked for, or the one its layout would give it on showing.
    const QSize wanted = dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
    const QSize least = dialog.minimumSizeHint().expandedTo(dialog.minimumSize());
    if (exceeds(least, room) && scrollContent(dialog))
        dialog.layout()->activate();
    if (!exceeds(wanted, room))
        return;
    dialog.resize(windowFrame::fittedSize(wanted, available, windowFrame::assumedFrame));
}

}
