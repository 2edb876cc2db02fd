/*
 * Assembles a complete one-note GPIF document from text sections and runs it through the importer,
 * giving either the decoded Json or the error text. A test overwrites the sections it needs and
 * then calls import() or error(), both of which build the XML from the current fields. The default
 * sections refer to one another by id 0, so replacing one may mean changing those that point to
 * it.
 */
#pragma once
// A small GPIF score in text, every section replaceable, imported through a version 7 archive.
#include "formats/gp/modern_import.h"
#include "formats/gp/modern_test_fixtures.h"

#include <QString>

namespace tesk::gp::test {

inline QString guitarTrack(const QString& id = QStringLiteral("0"), const QString& extra = {})
{
    return QStringLiteral("<Track id=\"%1\"><Name>Guitar</Name>"
                          "<Properties><Property name=\"Tuning\"><Pitches>40 45 50 55 59 64</Pitches></Property></Properties>%2"
                          "</Track>")
        .arg(id, extra);
}

struct GpifScoreText {
    QString version = QStringLiteral("7");
    QString score;
    QString masterTrack = QStringLiteral("<Tracks>0</Tracks>");
    QString tracks = guitarTrack();
    QString masterBars = QStringLiteral("<MasterBar><Time>4/4</Time><Bars>0</Bars></MasterBar>");
    QString bars = QStringLiteral("<Bar id=\"0\"><Voices>0</Voices></Bar>");
    QString voices = QStringLiteral("<Voice id=\"0\"><Beats>0</Beats></Voice>");
    QString beats = QStringLiteral("<Beat id=\"0\"><Rhythm ref=\"0\"/><Notes>0</Notes></Beat>");
    QString notes = QStringLiteral("<Note id=\"0\"><Properties><Property name=\"String\"><String>0</String></Property>"
                                   "<Property name=\"Fret\"><Fret>3</Fret></Property></Properties></Note>");
    QString rhythms = QStringLiteral("<Rhythm id=\"0\"><NoteValue>Whole</NoteValue></Rhythm>");

    QByteArray xml() const
    {
        // The nine-argument arg() fills %1 to %9 in one pass and leaves %10 to the second call.
        // That call scans the text already inserted, so a section must not contain a percent sign
        // followed by a digit.
        return QStringLiteral("<GPIF><GPVersion>%1</GPVersion><Score>%2</Score><MasterTrack>%3</MasterTrack>"
                              "<Tracks>%4</Tracks><MasterBars>%5</MasterBars><Bars>%6</Bars><Voices>%7</Voices>"
                              "<Beats>%8</Beats><Notes>%9</Notes><Rhythms>%10</Rhythms></GPIF>")
            .arg(version, score, masterTrack, tracks, masterBars, bars, voices, beats, notes)
            .arg(rhythms)
            .toUtf8();
    }

    Json import() const { return decodeModern(archiveOf(xml())); }

    std::string error() const
    {
        return errorOf([this] { import(); });
    }
};

}
