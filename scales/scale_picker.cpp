/*
 * Builds a button whose menu sorts the library's scales into one submenu per filing category. Each
 * menu action carries its library index, and choosing it runs setPickerScale() and then the
 * caller's callback. The button itself holds the state, which pickerScale() reads back.
 */
#include "scales/scale_picker.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVariant>

namespace tesk::dialogs {

namespace {

// A menu text shows "&" literally only when doubled.
QString literalMenuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

}

void setPickerScale(QToolButton* button, int index, const scaleLibrary::Library& library)
{
    const scaleLibrary::ScaleDefinition* scale = scaleLibrary::entry(library, index);
    button->setProperty("ScaleIndex", scale != nullptr ? index : -1);
    button->setText(scale != nullptr ? scale->name : QString());
}

int pickerScale(const QToolButton* button)
{
    bool ok = false;
    const int index = button->property("ScaleIndex").toInt(&ok);
    // A button that was never given the property yields no number and reads as no scale, not as
    // index 0.
    return ok ? index : -1;
}

QToolButton* scalePickerButton(QWidget* owner, const char* objectName, int index, ScaleChosen chosen,
                               const scaleLibrary::Library& library)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(objectName));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(210);
    // setMenu() does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menu = new QMenu(button);
    button->setMenu(menu);

    const QIcon folder = owner->style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const QString& category : scaleLibrary::categoryOrder()) {
        QMenu* submenu = menu->addMenu(folder, literalMenuText(category));
        for (std::size_t i = 0; i < library.size(); ++i) {
            // Submenus skip entries of other categories, but i remains the position in the whole
            // library.
            if (library[i].category != category)
                continue;
            QAction* action = submenu->addAction(literalMenuText(library[i].name));
            action->setData(int(i));
            // The library outlives every dialog; the callback is copied into the connection.
            QObject::connect(action, &QAction::triggered, owner, [button, i, chosen, &library] {
                // The button is updated first, so a callback that calls pickerScale() already sees
                // the new choice.
                setPickerScale(button, int(i), library);
                if (chosen)
                    chosen(int(i));
            });
        }
    }
    setPickerScale(button, index, library);
    return button;
}

}
