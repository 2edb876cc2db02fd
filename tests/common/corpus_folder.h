#pragma once
// Where the real-world scores are: TESK_CORPUS when set, else the corpus beside the project.
#include <QByteArray>
#include <QString>

inline QString corpusFolder()
{
    const QByteArray fromEnvironment = qgetenv("TESK_CORPUS");
    return fromEnvironment.isEmpty() ? QStringLiteral(TESK_DEFAULT_CORPUS) : QString::fromLocal8Bit(fromEnvironment);
}
