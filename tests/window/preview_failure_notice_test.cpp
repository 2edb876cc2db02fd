// When the status bar says that a typed note's preview cannot sound: once for each reason, never over another
// message, and a reason that had to wait is said as soon as the status bar is clear.
#include <gtest/gtest.h>

#include "window/sound/preview_failure_notice.h"

namespace {

using tesk::sound::PreviewFailureNotice;

const QString noDevice = QStringLiteral("Note preview: No audio output could be opened.");
const QString refusal = QStringLiteral("Fret 123 is beyond the 24 frets of this track.");

TEST(PreviewFailureNotice, EachReasonIsSaidOnceAndOnlyOnAClearStatusBar)
{
    PreviewFailureNotice notice;
    EXPECT_EQ(notice.failed(noDevice, QString()), noDevice);
    EXPECT_EQ(notice.failed(noDevice, QString()), std::nullopt) << "every later note fails the same way";
    EXPECT_EQ(notice.statusChanged(QString()), std::nullopt);

    // A reason that would cover the refusal waits; the clear status bar hands it back to be said.
    const QString otherReason = QStringLiteral("Note preview: MIDI/audio error -10851");
    EXPECT_EQ(notice.failed(otherReason, refusal), std::nullopt) << "the refusal stays readable";
    EXPECT_EQ(notice.statusChanged(QStringLiteral("Enter fret")), std::nullopt);
    EXPECT_EQ(notice.statusChanged(QString()), otherReason);
    EXPECT_EQ(notice.statusChanged(QString()), std::nullopt);
    EXPECT_EQ(notice.failed(otherReason, QString()), otherReason);
    EXPECT_EQ(notice.failed(otherReason, QString()), std::nullopt);
}

TEST(PreviewFailureNotice, AReasonHandedBackIntoABusyStatusBarWaitsAgain)
{
    PreviewFailureNotice notice;
    EXPECT_EQ(notice.failed(noDevice, refusal), std::nullopt);
    ASSERT_EQ(notice.statusChanged(QString()), noDevice);
    EXPECT_EQ(notice.failed(noDevice, QStringLiteral("Loading score")), std::nullopt);
    EXPECT_EQ(notice.statusChanged(QString()), noDevice);
    EXPECT_EQ(notice.failed(noDevice, QString()), noDevice);
}

}
