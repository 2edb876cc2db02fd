/*
 * Builds a toolbar around a single disabled label; both hang in Qt's parent chain, so deleting the
 * parent deletes them.
 */
#include "window/placeholders.h"

#include <QLabel>
#include <QToolBar>

namespace tesk::placeholders {

QToolBar* instrumentToolbar(const QString& title, const QString& objectName, QWidget* parent)
{
    auto* toolbar = new QToolBar(title, parent);
    toolbar->setObjectName(objectName);
    auto* note = new QLabel(QStringLiteral("The %1 panel is not available yet.").arg(title), toolbar);
    note->setObjectName(objectName + QStringLiteral("Placeholder"));
    // Plain text keeps markup characters in a title from being rendered as rich text.
    note->setTextFormat(Qt::PlainText);
    note->setMargin(8);
    note->setEnabled(false);
    toolbar->addWidget(note);
    toolbar->hide();
    return toolbar;
}

}
