/*
 * Chooses the shown sentence by the error's dynamic type, so classes derived from Json::exception
 * get the fixed text too.
 */
#include "model/failure_text.h"

#include "model/json.h"

#include <QtGlobal>

namespace tesk {

QString failureText(const std::exception& error)
{
    if (dynamic_cast<const Json::exception*>(&error) == nullptr)
        return QString::fromUtf8(error.what());
    qWarning("Command failed inside the score's data: %s", error.what());
    return QString::fromUtf8(internalFailureText);
}

}
