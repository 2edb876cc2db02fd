/*
 * Sorts a failure text into shown, waiting or dropped. Only failed() marks a text as said, so one
 * released by statusChanged() can still pass; a newer waiting text replaces the older.
 */
#include "window/sound/preview_failure_notice.h"

#include <utility>

namespace tesk::sound {

std::optional<QString> PreviewFailureNotice::failed(const QString& text, const QString& shown)
{
    if (text.isEmpty() || said_.contains(text))
        return std::nullopt;
    if (!shown.isEmpty()) {
        waiting_ = text;
        return std::nullopt;
    }
    said_.insert(text);
    if (waiting_ == text)
        waiting_.clear();
    return text;
}

std::optional<QString> PreviewFailureNotice::statusChanged(const QString& shown)
{
    if (!shown.isEmpty() || waiting_.isEmpty())
        return std::nullopt;
    return std::exchange(waiting_, QString());
}

}
