#pragma once
// Texts from the tab service reduced to what a ".gp5" file can hold, as every outside text is (model/file_text.h).
#include <QString>

#include <string>

namespace songsterrNative {

// At most maximum characters of the text, as UTF-8.
std::string latin1Text(const QString& text, int maximum);

}
