#include "window/placeholders.h"

#include <QFileInfo>
#include <QWidget>

namespace tesk::placeholders {

QWidget* emptyView(const QString& objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(objectName);
    return widget;
}

QString openRefusal(const QString& path)
{
    return QStringLiteral("Opening scores is not available yet: %1").arg(QFileInfo(path).fileName());
}

}
