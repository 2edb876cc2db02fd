/*
 * Builds the parts that bar dialogs share and works out how far a bar setting reaches. The two
 * builders append to the caller's layout and parent their widgets to the dialog, so Qt deletes
 * them with it. The radio ids 0 to 2 are the same numbers applyToExtent takes as its mode.
 */
#include "dialogs/bar/bar_dialog_frame.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>

namespace tesk::barDialogs {

QDialogButtonBox* addButtonBox(QDialog* dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("DialogButtons"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->reject(); });
    layout->addWidget(buttons);
    return buttons;
}

QButtonGroup* addApplyToGroup(QBoxLayout* layout, QWidget* dialog, const QString& prefix)
{
    auto* box = new QGroupBox(QStringLiteral("Apply To"), dialog);
    auto* boxLayout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(dialog);
    const char* texts[] = {"One Bar", "Until Next Change", "Until The End"};
    for (int id = 0; id < 3; ++id) {
        auto* radio = new QRadioButton(QString::fromLatin1(texts[id]), box);
        radio->setObjectName(prefix + QString::number(id));
        group->addButton(radio, id);
        boxLayout->addWidget(radio);
    }
    // Starting with a checked button means checkedId() does not begin at -1.
    group->button(1)->setChecked(true);
    layout->addWidget(box);
    return group;
}

int applyToExtent(const Json& measureHeaders, int bar, int mode, const char* key)
{
    const int count = measureHeaders.is_array() ? static_cast<int>(measureHeaders.size()) : 0;
    // A bar past the end gives the last one: bar 9 of 4 gives 3. With no headers, bar 3 gives -1.
    if (mode == 0 || count == 0 || bar < 0 || bar >= count)
        return std::min(bar, count - 1);
    if (mode == 2)
        return count - 1;
    const Json& own = measureHeaders[static_cast<std::size_t>(bar)];
    // A missing member counts as null, so neighbours that all lack it form one run. Values 4, 4,
    // 4, 3 from bar 0 give 2.
    const Json value = own.is_object() && own.contains(key) ? own.at(key) : Json();
    int last = bar;
    while (last + 1 < count) {
        const Json& next = measureHeaders[static_cast<std::size_t>(last + 1)];
        const Json nextValue = next.is_object() && next.contains(key) ? next.at(key) : Json();
        if (nextValue != value)
            break;
        ++last;
    }
    return last;
}

}
