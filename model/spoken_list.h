#pragma once
// A list of things as a sentence names them, for messages.
#include <QString>
#include <QStringList>

namespace tesk {

// "a", "a and b", "a, b and c"; empty for none.
QString spokenList(const QStringList& items);

}
