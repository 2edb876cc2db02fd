/*
 * Checks the functions behind the track list: the text and values of a row, instrument labels, the
 * patch set a port selects, size steps, wheel scrolling and tooltips. The row test edits copies of
 * a blank document's track as JSON and reads them back through a tesk::Score, so it also covers
 * what happens to absent fields. The other tests pass plain values straight to the trackList
 * functions. No table widget is involved.
 */
#include <gtest/gtest.h>

#include <QFont>

#include <array>
#include <functional>
#include <vector>

#include "model/score.h"
#include "window/files/new_score.h"
#include "window/tracks/track_list.h"

namespace {

using tesk::Json;
namespace trackList = tesk::trackList;

// A blank score with one more track per entry of `edits`, each changed by its edit.
tesk::Score scoreWith(const std::vector<std::function<void(Json&)>>& edits)
{
    Json document = tesk::newScore::blankDocument();
    Json& tracks = document["song"]["tracks"];
    // Copied by value, because the next statement replaces the array that holds this track.
    const Json first = tracks[0];
    tracks = Json::array();
    // Each edit works on a fresh copy of the template, so edits do not build on one another and
    // edits[i] alone describes track i. The copies share the template's number unless an edit
    // changes it.
    for (const auto& edit : edits) {
        Json track = first;
        edit(track);
        tracks.push_back(track);
    }
    return tesk::Score(std::move(document));
}

TEST(TrackListRows, RowsShowTheTrackFieldsWithTheirDefaults)
{
    const tesk::Score score = scoreWith({
        [](Json& t) { t["name"] = "Lead"; },
        [](Json& t) {
            t["name"] = "<b>Bass</b>";
            t["port"] = 2;
            // Channels are stored from 0 and shown from 1, so 3 and 4 appear as 4 and 5.
            t["channel"]["channel"] = 3;
            t["channel"]["effectChannel"] = 4;
            t["isSolo"] = true;
            t["channel"]["volume"] = 127;
            t["channel"]["balance"] = 0;
        },
        [](Json& t) {
            t.erase("port");
            // With no stored number the row uses its position: index 2 is shown as 3, while the
            // other rows keep the template's 1.
            t.erase("number");
            t["name"] = "Keys";
            t["isMute"] = true;
            t["channel"].erase("effectChannel");
            // An absent volume reads as 104, the same level the untouched tracks show.
            t["channel"].erase("volume");
        },
        [](Json& t) {
            // Stored across ports: port 2's first two channels, shown in the port's own numbers.
            t["name"] = "Second port";
            t["port"] = 2;
            t["channel"]["channel"] = 16;
            t["channel"]["effectChannel"] = 17;
        },
        [](Json& t) {
            t["name"] = "Drums";
            t["port"] = 3;
            t["isPercussionTrack"] = true;
            // Sixteen channels belong to a port, so port 3 begins at stored channel 32 and 41 is
            // shown as 41 - 32 + 1 = 10.
            t["channel"]["channel"] = 41;
            t["channel"]["effectChannel"] = 41;
        },
    });
    const struct {
        const char* number;
        const char* name;
        const char* port;
        const char* channel;
        const char* effect;
        bool solo;
        bool mute;
        int volume;
        int balance;
    } expected[] = {
        {"1", "Lead", "1", "1", "2", false, false, 104, 64},
        {"1", "<b>Bass</b>", "2", "4", "5", true, false, 127, 0},
        {"3", "Keys", "1", "1", "1", false, true, 104, 64},
        {"1", "Second port", "2", "1", "2", false, false, 104, 64},
        {"1", "Drums", "3", "10", "10", false, false, 104, 64},
    };
    // The bound has to match both the edits above and the expected rows; a new case needs an entry
    // in each and a higher bound.
    for (int i = 0; i < 5; ++i) {
        const trackList::Row row = trackList::row(score, i);
        const auto& e = expected[i];
        EXPECT_EQ(row.number, QLatin1String(e.number)) << i;
        EXPECT_EQ(row.name, QString::fromUtf8(e.name)) << i;
        EXPECT_EQ(row.port, QLatin1String(e.port)) << i;
        EXPECT_EQ(row.channel, QLatin1String(e.channel)) << i;
        EXPECT_EQ(row.effectChannel, QLatin1String(e.effect)) << i;
        EXPECT_EQ(row.solo, e.solo) << i;
        EXPECT_EQ(row.mute, e.mute) << i;
        EXPECT_EQ(row.volume, e.volume) << i;
        EXPECT_EQ(row.balance, e.balance) << i;
    }
}

TEST(TrackListInstrument, LabelsComeFromThePortsPatchSetOrNameADrumKit)
{
    // The two lists differ in their prefix, so a label reveals which list it was taken from.
    QStringList generalMidi;
    QStringList other;
    for (int program = 0; program < 128; ++program) {
        generalMidi << QStringLiteral("GM %1").arg(program);
        other << QStringLiteral("Other %1").arg(program);
    }
    tesk::Track guitar;
    guitar.instrument = 30;
    tesk::Track drums;
    drums.isPercussionTrack = true;
    drums.instrument = 0;
    tesk::Track unassigned;
    unassigned.instrument = -1;
    // Tracks and name lists are held by reference, so the locals above must outlive this table. A
    // program of -1 asks for the track's own instrument; if that is -1 too, or the program lies
    // past the 128 names, the label is Unassigned.
    const struct {
        const char* name;
        const tesk::Track& track;
        int program;
        const char* set;
        const QStringList& names;
        const char* label;
    } cases[] = {
        {"own program", guitar, -1, "General MIDI", generalMidi, "GM 30"},
        {"given program", guitar, 5, "General MIDI", generalMidi, "GM 5"},
        {"program past the list", guitar, 128, "General MIDI", generalMidi, "Unassigned"},
        {"track without an instrument", unassigned, -1, "General MIDI", generalMidi, "Unassigned"},
        {"drum kit", drums, 25, "General MIDI", generalMidi, "TR-808 Drum Kit"},
        {"standard kit of the track", drums, -1, "General MIDI", generalMidi, "Standard Drum Kit"},
        {"unnamed kit", drums, 3, "General MIDI", generalMidi, "Drum kit (program 3)"},
        {"drums on another set", drums, 25, "Mine", other, "Other 25"},
        {"set names compare with case", drums, 25, "general midi", other, "Other 25"},
    };
    // Kit names need both a percussion track and a set called exactly General MIDI. Program 25 is
    // then the TR-808 kit, but with the set "Mine" or the lower-case spelling it is simply entry
    // 25 of the list passed in.
    for (const auto& c : cases)
        EXPECT_EQ(trackList::instrumentLabel(c.track, c.program, QLatin1String(c.set), c.names), QLatin1String(c.label))
            << c.name;
}

TEST(TrackListInstrument, ThePortChoosesThePatchSet)
{
    // Ports count from 1 while this array counts from 0, so port 2 selects B. A missing port or 0
    // selects the first set, and 9 is held at the last.
    const std::array<QString, 4> patchSets{QStringLiteral("General MIDI"), QStringLiteral("B"), QStringLiteral("C"),
                                           QStringLiteral("D")};
    const struct {
        Json track;
        const char* set;
    } cases[] = {
        {Json::object(), "General MIDI"}, {Json{{"port", 0}}, "General MIDI"}, {Json{{"port", 2}}, "B"},
        {Json{{"port", 4}}, "D"},         {Json{{"port", 9}}, "D"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trackList::portPatchSet(patchSets, c.track), QLatin1String(c.set)) << c.track.dump();

    // Set C, which port 3 selects, is absent from this list, so the lookup falls back to the
    // General MIDI names. With no sets at all the result is empty.
    QList<tesk::PatchSet> sets{{QStringLiteral("General MIDI"), {QStringLiteral("a")}},
                               {QStringLiteral("B"), {QStringLiteral("b")}}};
    EXPECT_EQ(trackList::portProgramNames(sets, patchSets, Json{{"port", 2}}), QStringList{QStringLiteral("b")});
    EXPECT_EQ(trackList::portProgramNames(sets, patchSets, Json{{"port", 3}}), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(trackList::portProgramNames({}, patchSets, Json::object()).isEmpty());
}

TEST(TrackListMetrics, SizeStepsScaleRowsColumnsAndFonts)
{
    // Preferences are held within 0..2, so -3 acts like 0 and 7 like 2. The gutter follows the row
    // height: 150 * 20 / 24 = 125, and 150 * 30 / 24 = 187.5 becomes 188.
    const struct {
        int preference;
        int rowHeight;
        int gutter;
    } steps[] = {{-3, 20, 125}, {0, 20, 125}, {1, 24, 150}, {2, 30, 188}, {7, 30, 188}};
    for (const auto& c : steps) {
        EXPECT_EQ(trackList::sizeStep(c.preference).rowHeight, c.rowHeight) << c.preference;
        EXPECT_EQ(trackList::sizeStep(c.preference).gutterWidth, c.gutter) << c.preference;
    }
    // The base width is scaled and rounded: 105 * 1.25 = 131.25 gives 131, and 21 * 20 / 24 = 17.5
    // gives 18. The third argument can force a wider column, as 40 does here with a result of 48.
    EXPECT_EQ(trackList::columnWidth(105, 1.25, 20), 131);
    EXPECT_EQ(trackList::columnWidth(21, 20.0 / 24.0, 5), 18);
    EXPECT_EQ(trackList::columnWidth(21, 1.0, 40), 48);
    EXPECT_EQ(trackList::roundHalfAway(18 * 1.25), 23);
    // Halves move away from zero on both sides, so -2.5 becomes -3 and not -2.
    EXPECT_EQ(trackList::roundHalfAway(-2.5), -3);

    QFont points;
    points.setPointSizeF(8.0);
    EXPECT_DOUBLE_EQ(trackList::scaledFont(points, 1.25).pointSizeF(), 10.0);
    // 8 * 20 / 24 is about 6.67 and comes out as a whole 7 points.
    EXPECT_DOUBLE_EQ(trackList::scaledFont(points, 20.0 / 24.0).pointSizeF(), 7.0);
    // A font sized in pixels reports no point size, so it has to be scaled in pixels: 9 * 20 / 24
    // = 7.5 gives 8, and 11.25 gives 11.
    QFont pixels;
    pixels.setPixelSize(9);
    EXPECT_EQ(trackList::scaledFont(pixels, 20.0 / 24.0).pixelSize(), 8);
    EXPECT_EQ(trackList::scaledFont(pixels, 1.25).pixelSize(), 11);
}

TEST(TrackListWheel, ANotchScrollsThreeRowsAndATouchpadItsOwnPixels)
{
    // A full notch is an angle of 120 and moves three rows, here 3 * 24 = 72. The sign flips
    // because turning towards the user reports a negative angle but must increase the scroll
    // position. A non-zero pixel distance is used as it is, without the row height.
    const struct {
        const char* name;
        int pixels;
        int angle;
        int change;
    } cases[] = {
        {"notch towards the user", 0, -120, 72},
        {"notch away from the user", 0, 120, -72},
        {"half a notch of a fine wheel", 0, -60, 36},
        {"touchpad pixels win over the angle", -10, -120, 10},
        {"no movement", 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trackList::wheelScroll(c.pixels, c.angle, 24), c.change) << c.name;
}

TEST(TrackListText, ToolTipsShowFileTextAsPlainText)
{
    EXPECT_EQ(trackList::plainToolTip(QStringLiteral("Lead & Rhythm")), QStringLiteral("Lead & Rhythm"));
    // Qt shows a tooltip that looks like markup as rich text, so a track name with tags must be
    // escaped to appear literally. The ampersand above does not look like markup and passes
    // unchanged.
    const QString markup = trackList::plainToolTip(QStringLiteral("<b>Bass</b>"));
    EXPECT_TRUE(markup.contains(QStringLiteral("&lt;b&gt;"))) << markup.toStdString();
}

}
