// Automatic Finger Positioning over every bar of real scores, as the dialog runs it: every note keeps what it
// sounds, and no two notes sounding together end across their strings, on one string, or with a slide or
// hammer-on parted, where the score did not have them so; and the bars a guitarist would look at first come out as
// he plays them.
#include "dialogs/range/tool_options.h"

#include "common/corpus_folder.h"
#include "formats/gp/read_score.h"
#include "model/note_pitch.h"
#include "model/score.h"
#include "model/ticks.h"
#include "tools/json_integer.h"

#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace tesk;
using tesk::editing::jsonInt;

namespace {

using StringFret = std::pair<int, int>;
using BeatNotes = std::vector<StringFret>;

Json corpusDocument(const char* file)
{
    return gp::readFile(corpusFolder() + QLatin1Char('/') + QString::fromUtf8(file));
}

// The song after OK in the dialog opened on the track, its range set to every bar.
Json positionedWholeTrack(const Json& song, int track)
{
    dialogs::ToolOptions dialog(song, track, 0, QStringLiteral("fingers"), nullptr);
    dialog.lastBar->setValue(dialog.lastBar->maximum());
    dialog.accept();
    EXPECT_EQ(static_cast<const QDialog&>(dialog).result(), QDialog::Accepted);
    return dialog.result;
}

// The (string, fret) of every note of each beat of a voice in a bar, in the beat's order.
std::vector<BeatNotes> barPlaces(const Json& track, int bar, int voice)
{
    std::vector<BeatNotes> beats;
    for (const Json& beat : track["measures"][std::size_t(bar)]["voices"][std::size_t(voice)]["beats"]) {
        BeatNotes notes;
        if (beat.contains("notes") && beat["notes"].is_array())
            for (const Json& note : beat["notes"])
                notes.emplace_back(jsonInt(note["string"]), jsonInt(note["value"]));
        beats.push_back(notes);
    }
    return beats;
}

TEST(AutomaticPositionCorpus, CanonAndMultivoiceRhythmComeOutAsAGuitaristPlaysThem)
{
    const Json canon = positionedWholeTrack(corpusDocument("gp5/canon.gp5")["song"], 0);
    const Json& lead = canon["tracks"][0];
    // Bar 139's D5 power chord (D3 A3 D4, held for the bar) after a run up to A5 at fret 17: the open D5 shape, D3
    // on the open D string, A3 and D4 at frets 2 and 3 of the G and B strings.
    EXPECT_EQ(barPlaces(lead, 138, 0), (std::vector<BeatNotes>{{{2, 3}, {3, 2}, {4, 0}}, {}}));
    // Bar 108 in second position on the G string: A3 slides to B3, is pulled off to the open G and hammered on to
    // B3 again, then D4 at fret 3 of the B string slides out and A3 ends the bar.
    EXPECT_EQ(barPlaces(lead, 107, 0), (std::vector<BeatNotes>{{{3, 2}}, {{3, 4}}, {{3, 2}}, {{3, 0}}, {{3, 2}},
                                                            {{3, 4}}, {{2, 3}}, {{3, 2}}}));

    const Json rhythm = positionedWholeTrack(corpusDocument("gp/multivoice-rhythm.gp")["song"], 0);
    const Json& guitar = rhythm["tracks"][0];
    // Bar 2: voice 1 holds B3 on the open B string and then E4 on the open E string over voice 2's E major
    // arpeggio after a short rest, G#3 and E3 at frets 1 and 2 of the G and D strings.
    EXPECT_EQ(barPlaces(guitar, 1, 0), (std::vector<BeatNotes>{{{2, 0}}, {{1, 0}}}));
    EXPECT_EQ(barPlaces(guitar, 1, 1),
              (std::vector<BeatNotes>{{}, {{6, 0}}, {{5, 2}}, {{3, 1}, {4, 2}}, {{3, 1}, {4, 2}}, {{6, 0}}, {{5, 2}},
                                   {{3, 1}, {4, 2}}, {{3, 1}, {4, 2}}}));
}

// A note of a track as the checks read it: who it is, when it sounds, where and what.
struct HeardNote {
    int id = 0;
    int bar = 0;
    int voice = 0;
    long long start = 0;
    long long end = 0;
    int string = 0;
    long long open = 0;
    long long pitch = 0;  // fretted, as the strings' order is judged
    bool dead = false;
    bool tied = false;
    bool stopped = false;  // a finger stops it: its fret lies above the capo
    bool hammers = false;  // it hammers on or pulls off to the next note of its voice on its string
    bool slides = false;   // it slides there
    bool bentOrShaken = false;  // the finger that stops it bends it, shakes it (a vibrato) or slides it
};

const Json* effectOf(const Json& note)
{
    const auto found = note.find("effect");
    return found == note.end() || !found->is_object() ? nullptr : &*found;
}

std::vector<int> slideTypes(const Json& note)
{
    std::vector<int> types;
    const Json* effect = effectOf(note);
    if (effect != nullptr && effect->contains("slides") && (*effect)["slides"].is_array())
        for (const Json& slide : (*effect)["slides"])
            types.push_back(slide.is_object() ? jsonInt(slide["value"]) : jsonInt(slide));
    return types;
}

bool bentOrShaken(const Json& note)
{
    const Json* effect = effectOf(note);
    if (effect == nullptr)
        return false;
    if (effect->value("vibrato", false) || !slideTypes(note).empty())
        return true;
    const auto bend = effect->find("bend");
    return bend != effect->end() && bend->is_object() && bend->contains("points")
           && std::any_of((*bend)["points"].begin(), (*bend)["points"].end(),
                          [](const Json& point) { return jsonInt(point["value"]) != 0; });
}

std::vector<HeardNote> heardNotes(const Json& track)
{
    std::vector<long long> open;
    for (const Json& string : track["strings"])
        open.push_back(jsonInt(string["value"]));
    const long long capo = std::max(0, track.contains("offset") ? jsonInt(track["offset"]) : 0);
    std::vector<HeardNote> notes;
    const Json& measures = track["measures"];
    for (std::size_t bar = 0; bar < measures.size(); ++bar) {
        int voice = 0;
        for (const Json& voiceJson : measures[bar]["voices"]) {
            for (const Json& beat : voiceJson["beats"]) {
                if (!beat.contains("notes") || !beat["notes"].is_array())
                    continue;
                const long long start = jsonInt(beat["start"]);
                const long long ticks = beat.contains("duration") && beat["duration"].is_object()
                                            ? editing::wideDurationTicks(beat["duration"])
                                            : 0;
                for (const Json& note : beat["notes"]) {
                    HeardNote heard;
                    heard.id = note["$id"].get<int>();
                    heard.bar = int(bar);
                    heard.voice = voice;
                    heard.start = start;
                    heard.end = start + std::max(1LL, ticks);
                    heard.string = jsonInt(note["string"]);
                    heard.open = open.at(std::size_t(heard.string - 1));
                    heard.pitch = heard.open + std::max<long long>(jsonInt(note["value"]), capo);
                    heard.dead = jsonInt(note["type"]["value"]) == 3;
                    heard.tied = jsonInt(note["type"]["value"]) == 2;
                    heard.stopped = jsonInt(note["value"]) > capo;
                    const std::vector<int> slides = slideTypes(note);
                    heard.slides =
                        std::any_of(slides.begin(), slides.end(), [](int type) { return type == 1 || type == 2; });
                    const Json* effect = effectOf(note);
                    heard.hammers = effect != nullptr && effect->value("hammer", false);
                    heard.bentOrShaken = bentOrShaken(note);
                    notes.push_back(heard);
                }
            }
            ++voice;
        }
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const HeardNote& a, const HeardNote& b) { return a.start < b.start; });
    return notes;
}

// What a guitarist would call a wrong shape: pairs of notes struck together whose strings lie against their
// pitches, pairs of notes sounding at once on one string, and slides or hammer-ons whose two notes lie on two
// strings, each told by the ids of its notes.
struct Shapes {
    std::set<std::pair<int, int>> crossed;
    std::set<std::pair<int, int>> shared;
    std::map<int, int> stringOf;
    std::map<int, bool> stoppedOf;
};

Shapes shapesOf(const std::vector<HeardNote>& notes)
{
    Shapes shapes;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const HeardNote& a = notes[i];
        shapes.stringOf[a.id] = a.string;
        shapes.stoppedOf[a.id] = a.stopped;
        if (a.dead)
            continue;
        for (std::size_t j = i + 1; j < notes.size() && notes[j].start < a.end; ++j) {
            const HeardNote& b = notes[j];
            if (b.dead)
                continue;
            const std::pair<int, int> pair = std::minmax(a.id, b.id);
            if (a.start == b.start && a.bar == b.bar && (a.pitch - b.pitch) * (a.open - b.open) < 0)
                shapes.crossed.insert(pair);
            if (a.string == b.string)
                shapes.shared.insert(pair);
        }
    }
    return shapes;
}

// The slides and hammer-ons of the score: a note that goes on into the next struck note of its voice on its string.
struct Link {
    int from = 0;
    int to = 0;
    bool slide = false;
};

std::vector<Link> linksOf(std::vector<HeardNote> notes)
{
    std::stable_sort(notes.begin(), notes.end(), [](const HeardNote& a, const HeardNote& b) {
        return a.voice != b.voice ? a.voice < b.voice : a.start < b.start;
    });
    std::vector<Link> links;
    std::map<std::pair<int, int>, const HeardNote*> last;
    for (const HeardNote& note : notes) {
        const HeardNote*& before = last[{note.voice, note.string}];
        if (before != nullptr && (before->slides || before->hammers) && before->end == note.start && !note.tied
            && !note.dead)
            links.push_back({before->id, note.id, before->slides});
        before = &note;
    }
    return links;
}

// What each beat of each track sounds as playback hears it (the compiled score): its pitches, dead notes by their
// string, grace notes and trills by theirs.
using HeardBeats = std::map<std::tuple<int, int, int, int>, std::multiset<long long>>;

HeardBeats heardPitches(const Json& document)
{
    const Score score{Json(document)};
    HeardBeats heard;
    for (std::size_t t = 0; t < score.tracks.size(); ++t) {
        const Track& track = score.tracks[t];
        for (std::size_t bar = 0; bar < track.measures.size(); ++bar) {
            std::map<int, int> beatOfVoice;
            for (const Beat& beat : track.measures[bar].beats) {
                std::multiset<long long>& pitches = heard[{int(t), int(bar), beat.voice, beatOfVoice[beat.voice]++}];
                for (const Note& note : beat.notes) {
                    if (track.isPercussionTrack)
                        continue;
                    const long long open = track.tuning.at(std::size_t(note.string - 1));
                    pitches.insert(note.type == 3 ? -note.string : notePitch(track, note));
                    if (note.grace)
                        pitches.insert(1000 + open + note.grace->fret);
                    if (note.trillFret >= 0)
                        pitches.insert(2000 + open + note.trillFret);
                }
            }
        }
    }
    return heard;
}

TEST(AutomaticPositionCorpus, EveryNoteKeepsItsSoundAndNoShapeTurnsWrong)
{
    const std::vector<std::string> files = corpusScoreFiles();
    ASSERT_GE(files.size(), 10u) << "no corpus scores in " << corpusFolder().toStdString() << "; set TESK_CORPUS";
    int tracks = 0;
    int moved = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Json document;
        try {
            document = corpusDocument(file.c_str());
            const Score check{Json(document)};
        } catch (const std::exception&) {
            continue;  // the reading tests cover the files the reader or the model refuses
        }
        int id = 0;
        for (Json& track : document["song"]["tracks"])
            for (Json& measure : track["measures"])
                for (Json& voice : measure["voices"])
                    for (Json& beat : voice["beats"])
                        if (beat.contains("notes") && beat["notes"].is_array())
                            for (Json& note : beat["notes"])
                                note["$id"] = id++;
        // Each track positioned on its own, as the dialog does, gathered into one score to be heard.
        Json positioned = document;
        for (std::size_t t = 0; t < document["song"]["tracks"].size(); ++t) {
            const Json& original = document["song"]["tracks"][t];
            if (original.value("isPercussionTrack", false) || original["measures"].empty())
                continue;
            ++tracks;
            SCOPED_TRACE("track " + std::to_string(t + 1));
            Json& track = positioned["song"]["tracks"][t];
            track = positionedWholeTrack(document["song"], int(t))["tracks"][t];
            const std::vector<HeardNote> before = heardNotes(original);
            const Shapes was = shapesOf(before);
            const Shapes is = shapesOf(heardNotes(track));
            for (const auto& pair : is.crossed)
                EXPECT_TRUE(was.crossed.count(pair)) << "notes " << pair.first << " and " << pair.second
                                                     << " are struck across their strings";
            for (const auto& pair : is.shared)
                EXPECT_TRUE(was.shared.count(pair)) << "notes " << pair.first << " and " << pair.second
                                                    << " sound on one string";
            // A note that a finger bends, shakes or slides, or a slide reaches, needs that finger: no open string.
            std::set<int> fingered;
            for (const HeardNote& note : before)
                if (note.bentOrShaken)
                    fingered.insert(note.id);
            for (const Link& link : linksOf(before)) {
                EXPECT_EQ(is.stringOf.at(link.from), is.stringOf.at(link.to))
                    << "the slide or hammer-on from note " << link.from << " is parted";
                if (link.slide)
                    fingered.insert(link.to);
            }
            for (const int note : fingered)
                EXPECT_TRUE(is.stoppedOf.at(note) || !was.stoppedOf.at(note))
                    << "note " << note << " is bent, shaken or slid on an open string";
            for (const auto& [note, string] : was.stringOf)
                moved += is.stringOf.at(note) != string ? 1 : 0;
        }
        EXPECT_EQ(heardPitches(positioned), heardPitches(document));
    }
    EXPECT_GT(tracks, 400);
    // Positioning does move notes: the comparison is not between unchanged tracks.
    EXPECT_GT(moved, 10000);
}

}
