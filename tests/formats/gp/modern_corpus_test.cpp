// Every real version 6-8 score of the corpus opens into a valid score, saves as a verified ".gp5" and reopens
// to the same song; the few files the importer refuses by design must be refused with their own reason.
#include "formats/gp/gp5_save.h"
#include "formats/gp/modern_import.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "formats/gp/save_normalized_song.h"
#include "formats/gp/unsupported_content.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/direction_signs.h"
#include "tests/formats/gp/real_gp5_forms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>
#include <string>

using namespace tesk;

namespace {

// Files of the shipped corpus that hold what the score cannot, refused with what and where, as sound files. The
// legend plays three voices at once on its guitar staff in bars 73 and 95; the grace note study has grace notes
// on the second staff that lead into no note, alone in bar 3 and after the last note of bar 4.
const std::map<std::string, std::string>& expectedRefusals()
{
    static const std::map<std::string, std::string> refusals = {
        {"gp/grace-notes-advanced.gp", "Grace notes lead into no note in track 2 (\"Steel Guitar\"), bars\u00A03, 4; this "
                                       "program writes a grace note only before the note it leads into."},
        {"gp/notation-legend.gp", "More than two voices play at once on one staff in track 1 (\"Distortion Guitar\"), "
                                  "bars\u00A073, 95; a staff in this program holds at most two."},
    };
    return refusals;
}

// Files that open but that the ".gp5" save refuses, with the words of the refusal: a tempo change between
// beats waits for the user to confirm it; GP5 has no room for the tuplets, a tie onto another fret, or one MIDI
// channel that the file itself gives two instruments. Each
// refusal names the place to change.
const std::map<std::string, std::string>& expectedSaveRefusals()
{
    static const std::string betweenBeats = ", as written in the file, is heard ";
    static const std::string tuplet = ": Unsupported tuplet";
    static const std::string sharedChannel = "with another instrument or mixer setting";
    static const std::map<std::string, std::string> refusals = {
        {"gpx/full-song.gpx", betweenBeats},
        {"gp/beat-tempo-change.gp", betweenBeats},
        {"gp/dead-slap.gp", tuplet},
        {"gp/numbered.gp", tuplet},
        {"gp/slash.gp", tuplet},
        {"gp/tuplets-advanced.gp", tuplet},
        {"gp/bends-advanced.gp", "tied note at fret 7 is held on from its own grace note, after fret 5"},
        {"gp/brackets-braces-none.gp", sharedChannel},
        {"gp/brackets-braces-similar.gp", sharedChannel},
        {"gp/brackets-braces-staves.gp", sharedChannel},
        {"gp/percussion.gp", sharedChannel},
    };
    return refusals;
}

struct SongShape {
    std::string title;
    std::size_t bars = 0;
    std::vector<std::string> tracks;
    std::vector<std::size_t> notes;

    bool operator==(const SongShape&) const = default;
};

SongShape shapeOf(const Json& document)
{
    SongShape shape;
    const Json& song = document["song"];
    shape.title = song["title"].get<std::string>();
    shape.bars = song["measureHeaders"].size();
    for (const Json& track : song["tracks"]) {
        shape.tracks.push_back(track["name"].get<std::string>());
        std::size_t notes = 0;
        for (const Json& measure : track["measures"])
            for (const Json& voice : measure["voices"])
                for (const Json& beat : voice["beats"])
                    notes += beat["notes"].size();
        shape.notes.push_back(notes);
    }
    return shape;
}

}

TEST(ModernCorpus, EveryScoreOpensValidatesAndSurvivesAVerifiedSave)
{
    const QDir corpus(corpusFolder());
    ASSERT_TRUE(corpus.exists(QStringLiteral("gpx")) && corpus.exists(QStringLiteral("gp")))
        << "No version 6-8 corpus at " << corpus.path().toStdString() << " (set TESK_CORPUS)";
    QTemporaryDir saves;
    ASSERT_TRUE(saves.isValid());
    int opened = 0;
    for (const QString& folder : {QStringLiteral("gpx"), QStringLiteral("gp")}) {
        const QDir dir(corpus.filePath(folder));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const std::string key = (folder + "/" + name).toStdString();
            SCOPED_TRACE(key);
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const auto refusal = expectedRefusals().find(key);
            Json document;
            try {
                document = gp::decodeModern(bytes);
            } catch (const std::exception& e) {
                EXPECT_TRUE(refusal != expectedRefusals().end() && refusal->second == e.what()) << e.what();
                EXPECT_NE(dynamic_cast<const gp::UnsupportedContent*>(&e), nullptr) << "refused as damaged";
                continue;
            }
            EXPECT_TRUE(refusal == expectedRefusals().end()) << "opened although refused before";
            ++opened;
            const SongShape shape = shapeOf(document);
            ASSERT_NO_THROW(Score{Json(document)});
            const QString saved = saves.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".gp5"));
            const auto saveRefusal = expectedSaveRefusals().find(key);
            gp::SaveFailure location;
            try {
                gp::saveFile(document, saved, QString(), &location);
                EXPECT_TRUE(saveRefusal == expectedSaveRefusals().end()) << "saved although refused before";
                const Json reopened = gp::readFile(saved);
                EXPECT_EQ(shapeOf(reopened), shape);
                EXPECT_TRUE(gp::sameNormalizedSong(reopened.at("song"), document.at("song")));
                EXPECT_NO_THROW(Score{Json(reopened)});
                QFile written(saved);
                ASSERT_TRUE(written.open(QIODevice::ReadOnly));
                EXPECT_EQ(gp::structure::formsUnlikeRealFiles(gp::structure::walkGp5(written.readAll())), "");
            } catch (const std::exception& e) {
                const std::string message = e.what();
                EXPECT_TRUE(saveRefusal != expectedSaveRefusals().end()
                            && message.find(saveRefusal->second) != std::string::npos)
                    << "save failed: " << message;
                // A refusal before anything is written, naming the track (and the beat, for a beat).
                EXPECT_GE(location.value("track", -1), 0) << location.dump();
                EXPECT_FALSE(location.contains("message")) << location.dump();
                EXPECT_EQ(message.rfind("Track ", 0), 0u) << message;
            }
        }
    }
    EXPECT_GT(opened, 0);
}

// A file that names no MIDI channel for its tracks gives each pitched track a channel of its own, so each plays
// its own instrument; the drum kit stays on the drum channel.
TEST(ModernCorpus, TracksWithoutChannelsGetChannelsOfTheirOwn)
{
    QFile file(QDir(corpusFolder()).filePath(QStringLiteral("gp/faulty.gp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing corpus score " << file.fileName().toStdString();
    const Json tracks = gp::decodeModern(file.readAll())["song"]["tracks"];
    std::vector<std::tuple<std::string, int, int, int>> channels;
    for (const Json& track : tracks)
        channels.emplace_back(track["name"].get<std::string>(), track["channel"]["channel"].get<int>(),
                              track["channel"]["effectChannel"].get<int>(), track["channel"]["instrument"].get<int>());
    const std::vector<std::tuple<std::string, int, int, int>> expected = {
        {"David Gilmour", 0, 0, 29}, {"Whammy Pedal", 1, 1, 29}, {"Phil Manzanera", 2, 2, 29},
        {"Pino Palladino", 3, 3, 33}, {"Paul Wickens", 4, 4, 2},   {"Ian Thomas", 9, 9, 0},
    };
    EXPECT_EQ(channels, expected);
}

// What the score cannot hold is named when the file opens, with the bars where it was, never dropped silently.
TEST(ModernCorpus, NotationLeftOutIsNamedWithItsBars)
{
    const struct {
        const char* file;
        std::string notice;
    } cases[] = {
        {"gp/grace-notes-alignment.gp",
         "Grace notes beyond one per note were left out, as this score cannot hold them (bars\u00A01\u2013\u20606)."},
        {"gp/triplet-feel.gp", "Dotted and Scottish triplet feels (those bars play straight) were left out, as this "
                               "score cannot hold them (bars\u00A03\u2013\u20606)."},
        {"gp/dead-slap.gp", "Dead slaps (rests in their place) were left out, as this score cannot hold them (bars\u00A01\u2013\u20603)."},
        {"gp/ornaments.gp", "Turns and mordents (their plain notes kept) were left out, as this score cannot hold them "
                            "(bars\u00A01\u2013\u206012)."},
        {"gp/accentuations.gp", "Tenuto marks (their notes kept) were left out, as this score cannot hold them (bar\u00A01)."},
        {"gp/slash.gp", "Fermatas were left out, as this score cannot hold them (bar\u00A02)."},
        {"gp/beat-slash.gp",
         "Rhythm slashes (their notes shown) were left out, as this score cannot hold them (bars\u00A01\u2013\u20605)."},
        {"gp/golpe.gp", "Golpe marks were left out, as this score cannot hold them (bars\u00A01\u2013\u20603)."},
        {"gp/barre.gp", "Barre marks were left out, as this score cannot hold them (bars\u00A01\u2013\u20603)."},
        {"gp/left-hand-tap.gp",
         "Left-hand tapping marks (their notes kept) were left out, as this score cannot hold them (bars\u00A01\u2013\u20603)."},
        // Treble in bars 1-5, then bass, alto and tenor clefs five bars each.
        {"gp/clefs.gp", "Clef changes (the first bar's clef holds throughout) were left out, as this score cannot hold "
                        "them (bars\u00A06\u2013\u206020)."},
        {"gp/key-signatures-c4.gp", "Alto and tenor clefs (their notes shown in treble clef) were left out, as this "
                                    "score cannot hold them (bar\u00A01)."},
        // A piano's treble and bass staves become one staff.
        {"gp/grand-staff.gp", "The staves of track \"E-Piano\" are shown on one staff, in the clef of its first staff."},
        // Two empty bars; the second changes the guitar's sound (to bank 2), and no note follows to hear it.
        {"gp/bank-change.gp",
         "Instrument changes of track 1 (\"Steel Guitar\") with no note after them were left out (bar\u00A02)."},
        // Six empty bars; the tempo goes to 180 in bar 3 and to 240 in bar 5, with no note to time.
        {"gp/tempo.gp", "Tempo changes with no note after them were left out (bars\u00A03, 5)."},
    };
    const QDir root(corpusFolder());
    ASSERT_TRUE(root.exists()) << "corpus folder " << root.path().toStdString() << " not found; set TESK_CORPUS";
    for (const auto& c : cases) {
        const Json document = gp::readFile(root.filePath(QString::fromUtf8(c.file)));
        const Json notices = document.value("importNotices", Json::array());
        EXPECT_NE(std::find(notices.begin(), notices.end(), Json(c.notice)), notices.end()) << c.file << ": " << notices.dump();
    }
}

// directions-symbols.gp lists Segno on bar 3, Coda on 5, Da Capo on 7, Da Capo al Coda then Da Segno al Fine on
// 8, Double Coda, Segno Segno and Fine on 10, and Da Segno Segno, Da Coda and Da Double Coda on 12. A bar holds
// one sign to jump to and one jump: the last of each kind stays and the others are named with their bar.
TEST(ModernCorpus, DirectionSignsABarCannotHoldAreNamedWithTheirBar)
{
    const Json document = gp::readFile(QDir(corpusFolder()).filePath("gp/directions-symbols.gp"));
    const std::map<int, std::vector<std::string>> expected = {
        {3, {"Segno"}}, {5, {"Coda"}}, {7, {"Da Capo"}}, {8, {"Da Segno al Fine"}}, {10, {"Fine"}}, {12, {"Da Double Coda"}}};
    EXPECT_EQ(signsByBar(document), expected);
    const Json notices = {
        "Da Capo al Coda was left out beside Da Segno al Fine, as a bar holds only one Da Capo, Da Segno or Da Coda "
        "jump (bar\u00A08).",
        "Da Segno Segno and Da Coda were left out beside Da Double Coda, as a bar holds only one Da Capo, Da Segno or "
        "Da Coda jump (bar\u00A012).",
        "Double Coda and Segno Segno were left out beside Fine, as a bar holds only one Segno, Coda or Fine sign "
        "(bar\u00A010).",
    };
    EXPECT_EQ(document.value("importNotices", Json::array()), notices);
}

TEST(ModernCorpus, FullSongKeepsBothTempoChangesOfBar94WhereTheFilePutsThem)
{
    // Every bar before bar 94 is in 4/4, so it starts at 960 + 93 x 3840 = 358080 and holds one whole note; the
    // file changes the tempo to 70 at 3/4 of it (+2880) and to 60 at 7/8 (+3360), the 60 hidden on the page.
    struct Tempo {
        std::int64_t tick;
        int value;
        bool hidden;
        bool operator==(const Tempo&) const = default;
    };
    const std::vector<Tempo> expected = {{360960, 70, false}, {361440, 60, true}};
    const Json document = gp::readFile(QDir(corpusFolder()).filePath("gpx/full-song.gpx"));
    std::vector<Tempo> read;
    for (const Json& beat : document["song"]["tracks"][0]["measures"][93]["voices"][0]["beats"]) {
        const Json& change = beat["effect"]["mixTableChange"];
        if (!change.is_object())
            continue;
        const auto tempoOf = [&beat](const Json& each) {
            return Tempo{beat["start"].get<std::int64_t>() + each.value("_gpifOffset", 0),
                         each["tempo"]["value"].get<int>(), each["hideTempo"].get<bool>()};
        };
        read.push_back(tempoOf(change));
        for (const Json& later : change.value("_gpifLaterTempos", Json::array()))
            read.push_back(tempoOf(later));
    }
    EXPECT_TRUE(read == expected) << document["song"]["tracks"][0]["measures"][93].dump();
    for (const Json& notice : document.value("importNotices", Json::array()))
        EXPECT_EQ(notice.get<std::string>().find("tempo"), std::string::npos) << notice;
}

TEST(ModernCorpus, WahPedalMarksAreKept)
{
    // Bar 19 of the effects sheet opens the pedal on its third and fourth beats; the first two have no wah.
    const Json document = gp::readFile(QDir(corpusFolder()).filePath("gp/effects.gp"));
    const Json& beats = document["song"]["tracks"][0]["measures"][18]["voices"][0]["beats"];
    ASSERT_GE(beats.size(), 4U);
    const int none = -1;
    const int open = 0;
    const int expected[] = {none, none, open, open};
    for (std::size_t i = 0; i < 4; ++i) {
        const Json& change = beats[i]["effect"]["mixTableChange"];
        const int wah = change.is_object() ? change["wah"]["value"].get<int>() : none;
        EXPECT_EQ(wah, expected[i]) << "beat " << i + 1;
        if (wah == open) {
            EXPECT_TRUE(change["instrument"].is_null() && change["tempo"].is_null()) << "the wah changes nothing else";
        }
    }
}

// A version 6 band score names each part's transposition in its own place: the flute-voiced singer, the choir, the
// piano, the strings and the pipe are written at their sound, the soprano saxophone in B flat a major second above
// it, the guitars and the bass an octave above it, and the timpani, which the file says sound an octave above their
// notes, an octave below it.
TEST(ModernCorpus, AVersion6BandScoreWritesEachPartWhereItsFileSays)
{
    const Score score(gp::readFile(QDir(corpusFolder()).filePath("gpx/full-song.gpx")));
    std::vector<std::pair<std::string, int>> written;
    for (const Track& track : score.tracks)
        if (!track.isPercussionTrack)
            written.emplace_back(track.name, track.writtenTranspose);
    const std::vector<std::pair<std::string, int>> expected = {
        {"Anette voice", 0}, {"Marco voice", 2},     {"Choirs", 0},           {"Emmpu(Acoustic)", 12},
        {"Emppu(Disto)", 12}, {"Tuomas", 0},        {"Marco", 12},           {"Strings ensemble", 0},
        {"Pipe", 0},          {"Timpani/Brass", -12},
    };
    EXPECT_EQ(written, expected);
}

// Every other version 6 score of the corpus holds guitars, basses and keyboards that its file writes an octave above
// their sound, as the same scores saved as version 7 files do.
TEST(ModernCorpus, OtherVersion6ScoresKeepTheirPartsAnOctaveAboveTheirSound)
{
    const QDir corpus(corpusFolder());
    const QStringList files = QDir(corpus.filePath("gpx")).entryList({"*.gpx"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no version 6 corpus at " << corpus.path().toStdString() << " (set TESK_CORPUS)";
    const auto writtenTranspositions = [](const QString& path) {
        const Score score(gp::readFile(path));
        std::vector<int> written;
        for (const Track& track : score.tracks)
            if (!track.isPercussionTrack)
                written.push_back(track.writtenTranspose);
        return written;
    };
    int twins = 0;
    for (const QString& name : files) {
        if (name == QLatin1String("full-song.gpx"))
            continue;
        SCOPED_TRACE(name.toStdString());
        const std::vector<int> written = writtenTranspositions(corpus.filePath("gpx/" + name));
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(std::count(written.begin(), written.end(), 12), std::ptrdiff_t(written.size()));
        const QString twin = corpus.filePath("gp/" + QFileInfo(name).completeBaseName() + ".gp");
        if (QFileInfo::exists(twin)) {
            ++twins;
            EXPECT_EQ(written, writtenTranspositions(twin));
        }
    }
    EXPECT_GT(twins, 0);
}
