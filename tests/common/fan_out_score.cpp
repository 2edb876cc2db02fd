/*
 * Builds the score's XML as one string, in which only the master bar list and the voice's beat
 * list grow with the arguments, and packs it as the archive's one added entry.
 */
#include "tests/common/fan_out_score.h"

#include "tests/formats/gp/modern_test_zip.h"

#include <QString>

namespace tesk::testing {

QByteArray fanOutScore(int masterBars, int beatsPerVoice, int rhythm)
{
    QByteArray masters;
    // Every master bar points at bar 0, so text grows with the sum of the two counts but expanded
    // beats with their product: 1000 bars of 4096 beats make 4,096,000.
    for (int bar = 0; bar < masterBars; ++bar)
        masters += "<MasterBar><Time>4/4</Time><Bars>0</Bars></MasterBar>";
    QByteArray beatIds;
    // The separator precedes every id but the first, so 3 gives "0 0 0"; a count of zero leaves
    // the list empty.
    for (int beat = 0; beat < beatsPerVoice; ++beat)
        beatIds += beat == 0 ? "0" : " 0";
    const QByteArray score = "<GPIF><GPVersion>7</GPVersion><Score></Score><MasterTrack><Tracks>0</Tracks></MasterTrack>"
                             "<Tracks><Track id=\"0\"><Name>Guitar</Name><Properties><Property name=\"Tuning\">"
                             "<Pitches>40 45 50 55 59 64</Pitches></Property></Properties></Track></Tracks>"
                             "<MasterBars>"
        + masters
        + "</MasterBars><Bars><Bar id=\"0\"><Voices>0</Voices></Bar></Bars>"
          "<Voices><Voice id=\"0\"><Beats>"
        + beatIds
        + "</Beats></Voice></Voices>"
          "<Beats><Beat id=\"0\"><Rhythm ref=\""
        + QByteArray::number(rhythm)
        + "\"/><Notes>0</Notes></Beat></Beats>"
          "<Notes><Note id=\"0\"><Properties><Property name=\"String\"><String>0</String></Property>"
          "<Property name=\"Fret\"><Fret>3</Fret></Property></Properties></Note></Notes>"
          "<Rhythms><Rhythm id=\"0\"><NoteValue>Quarter</NoteValue></Rhythm></Rhythms></GPIF>";
    return gp::test::TestZip().file(QStringLiteral("Content/score.gpif"), score).bytes();
}

}
