/*
 * Hands the work to the shared file text conversion, whose limits therefore apply here.
 */
#include "online/songsterr_text.h"

#include "model/file_text.h"

namespace songsterrNative {

std::string latin1Text(const QString& text, int maximum)
{
    return tesk::fileText::latin1Text(text, maximum);
}

}
