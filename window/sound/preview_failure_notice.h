#pragma once
// What the status bar says when the preview of a typed note cannot sound: each reason once in a session, since
// every later note would fail the same way, and never over another message (a refused fret, the notices of the
// score just opened), whose words the user would lose; a reason that would cover one waits until the status bar
// is clear again.
#include <QSet>
#include <QString>

#include <optional>

namespace tesk::sound {

class PreviewFailureNotice {
public:
    // A preview failed with this text; `shown` is the status bar's message now. The text to show now, if any.
    std::optional<QString> failed(const QString& text, const QString& shown);

    // The status bar's message became `shown`: the text that waited, once the bar is clear, to be offered to
    // failed() again (after the change is over, when it is still clear).
    std::optional<QString> statusChanged(const QString& shown);

private:
    QSet<QString> said_;
    QString waiting_;
};

}
