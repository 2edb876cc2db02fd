#include "window/placeholders.h"

#include <QWidget>

namespace tesk::placeholders {

QWidget* emptyView(const QString& objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(objectName);
    return widget;
}

}
