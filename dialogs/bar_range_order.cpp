#include "dialogs/bar_range_order.h"

#include <QAbstractSpinBox>
#include <QSpinBox>

namespace tesk::dialogs {

void keepBarRangeOrdered(QSpinBox* first, QSpinBox* last)
{
    // A value typed digit by digit passes through numbers the user never meant ("2" on the way to "20"): the
    // boxes wait until it is committed, and then the other box follows the committed one.
    const auto order = [first, last](QSpinBox* committed) {
        if (first->value() <= last->value())
            return;
        if (committed == first)
            last->setValue(first->value());
        else
            first->setValue(last->value());
    };
    for (QSpinBox* box : {first, last}) {
        box->setKeyboardTracking(false);
        QObject::connect(box, &QAbstractSpinBox::editingFinished, box, [order, box] { order(box); });
        // Steps by arrow keys, the buttons or the wheel commit at once; a value set by the program is left alone.
        QObject::connect(box, &QSpinBox::valueChanged, box, [order, box] {
            if (box->hasFocus())
                order(box);
        });
    }
}

void commitTypedNumber(QWidget& dialog)
{
    // The dialog's own focus child: the window need not be the active one (a script confirms it unseen).
    auto* box = qobject_cast<QAbstractSpinBox*>(dialog.focusWidget());
    if (box != nullptr) {
        box->interpretText();
        emit box->editingFinished();
    }
}

}
