#include "tests/common/flood_scores.h"

#include "tests/formats/gp/modern_test_zip.h"

#include <QString>

#include <algorithm>

namespace tesk::testing {

namespace {

// One guitar track of one 4/4 bar; the caller supplies the root's extra attributes, the master track's
// automations and the voice's beat list.
QByteArray oneBarScore(const QByteArray& rootAttributes, const QByteArray& automations, const QByteArray& beats)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPIF" + rootAttributes + ">";
    xml += "<GPVersion>7.6.0</GPVersion><Score><Title>Flood</Title></Score>";
    xml += "<MasterTrack><Tracks>0</Tracks><Automations>" + automations + "</Automations></MasterTrack>";
    xml += "<Tracks><Track id=\"0\"><Name>Guitar</Name><Properties><Property name=\"Tuning\">"
           "<Pitches>40 45 50 55 59 64</Pitches></Property></Properties></Track></Tracks>";
    xml += "<MasterBars><MasterBar><Time>4/4</Time><Bars>0</Bars></MasterBar></MasterBars>";
    xml += "<Bars><Bar id=\"0\"><Voices>0 -1 -1 -1</Voices></Bar></Bars>";
    xml += "<Voices><Voice id=\"0\"><Beats>" + beats + "</Beats></Voice></Voices>";
    xml += "<Beats><Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat></Beats>";
    xml += "<Notes><Note id=\"0\"><Properties><Property name=\"String\"><String>0</String></Property>"
           "<Property name=\"Fret\"><Fret>3</Fret></Property></Properties></Note></Notes>";
    xml += "<Rhythms><Rhythm id=\"0\"><NoteValue>16th</NoteValue></Rhythm></Rhythms></GPIF>";
    return xml;
}

QByteArray archived(const QByteArray& xml)
{
    return gp::test::TestZip().file(QStringLiteral("Content/score.gpif"), xml).bytes();
}

}

QByteArray attributeFloodXml(int attributes)
{
    QByteArray flood;
    flood.reserve(qsizetype(attributes) * 10);
    for (int i = 0; i < attributes; ++i)
        flood += " a" + QByteArray::number(i) + "=\"\"";
    return oneBarScore(flood, {}, "0");
}

QByteArray tempoFloodXml(int tempoEvents, int beatRepeats)
{
    // Positions are fractions of the 4/4 bar; the voice of sixteenths runs past the bar's end when it holds more
    // than sixteen, and the events are spread over all of it.
    const double voiceInBars = std::max(1.0, beatRepeats / 16.0);
    QByteArray automations;
    for (int i = 0; i < tempoEvents; ++i) {
        // Almost never on a beat's start, and never at bar 0 position 0, which would set the song's own tempo
        // instead of placing an event.
        const double position = (i + 0.5) / tempoEvents * voiceInBars;
        automations += "<Automation><Type>Tempo</Type><Linear>false</Linear><Bar>0</Bar><Position>" +
                       QByteArray::number(position, 'g', 12) + "</Position><Visible>true</Visible><Value>" +
                       QByteArray::number(60 + i % 120) + " 2</Value></Automation>";
    }
    QByteArray beats;
    beats.reserve(qsizetype(beatRepeats) * 2);
    for (int i = 0; i < beatRepeats; ++i)
        beats += i == 0 ? "0" : " 0";
    return oneBarScore({}, automations, beats);
}

QByteArray attributeFloodScore(int attributes)
{
    return archived(attributeFloodXml(attributes));
}

QByteArray tempoFloodScore(int tempoEvents, int beatRepeats)
{
    return archived(tempoFloodXml(tempoEvents, beatRepeats));
}

}
