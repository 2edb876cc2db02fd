/*
 * Checks how OutputConnection::acquire shares open MIDI outputs among their holders, using a
 * recording backend that counts opens. A device stays open while someone holds its connection and
 * is opened anew after the last holder lets go.
 */
#include <gtest/gtest.h>

#include "playback/player/output_connection.h"
#include "tests/common/recording_backend.h"

namespace {

using tesk::midi::OutputConnection;
namespace recording = tesk::midi::recording;

TEST(OutputConnection, OneDeviceIsOpenedOnceForAllItsHoldersAndAgainAfterTheLastLetsGo)
{
    tesk::testing::RecordingBackendScope backend;
    // Starts non-zero so that the check below proves acquire writes 0 on success.
    std::int32_t error = 1;
    auto first = OutputConnection::acquire(2, error, "");
    EXPECT_EQ(error, 0);
    // For device 2 the bank text plays no part in the sharing: both calls return the same
    // connection.
    auto second = OutputConnection::acquire(2, error, "another bank");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(recording::opens(2), 1);
    first.reset();
    second.reset();
    // Closing here shows that no reference is kept beyond those of the holders.
    EXPECT_EQ(recording::openOutputs(2), 0);
    auto third = OutputConnection::acquire(2, error, "");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(recording::opens(2), 2);
}

TEST(OutputConnection, TheSynthesizerHasOneConnectionPerSoundBank)
{
    tesk::testing::RecordingBackendScope backend;
    std::int32_t error = 0;
    auto plain = OutputConnection::acquire(0, error, "");
    auto other = OutputConnection::acquire(0, error, "/banks/other.sf2");
    auto plainAgain = OutputConnection::acquire(0, error, "");
    EXPECT_NE(plain, other);
    EXPECT_EQ(plain, plainAgain);
    // Three requests lead to two opens, because the empty bank text is asked for twice while its
    // first connection is still held.
    EXPECT_EQ(recording::opens(0), 2);
}

TEST(OutputConnection, ADeviceThatFailsToOpenGivesItsStatusAndIsTriedAgainNextTime)
{
    tesk::testing::RecordingBackendScope backend;
    recording::failOpen(1, -77);
    std::int32_t error = 0;
    EXPECT_EQ(OutputConnection::acquire(1, error, ""), nullptr);
    EXPECT_EQ(error, -77);
    EXPECT_EQ(recording::openOutputs(1), 0);
    // The scripted failure applies to one attempt, and the failed result is not remembered, so the
    // same device now opens and the status returns to 0.
    EXPECT_NE(OutputConnection::acquire(1, error, ""), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(OutputConnection::acquire(9, error, ""), nullptr);
    EXPECT_EQ(error, -10834);
}

}
