// Every score of the corpus that opens holds one set of notes on its page, in its playback and in the ".gp5" it
// saves: what the page lays out is what is heard and what is written back.
//
// The rules of the comparison, per note the page lays out (a note head in a beat that has its column in a bar's
// box of a row of the note's track):
// - It is heard: playback strikes its key on its track while its beat is played, in at least one pass of its bar
//   (a stroke, a swing or an on-beat grace moves the strike within the beat, never out of it).
// - A grace note drawn before it is heard as a strike of its own key, before the beat or within it.
// - A bent note (bend or whammy bar) may strike at any key of its curve: a pre-bent note starts bent.
// - Music excuses a note from striking: a tie continues a note already sounding; a note reached by a legato slide
//   is the slide's end, not a new attack, and one a hammer-on or pull-off reaches on the same key is slurred to
//   the note before like a tie; a note its grace note slides or bends into (from its own fret too, where it has
//   nowhere to go) is reached by the grace's attack; a note of no type (a record the file gives no fret, which only damaged files
//   hold) is no note to play; a note whose key lies outside the MIDI keys has no key to strike; a bar
//   the played order never reaches (after "Fine", jumped over) is not played. Such notes are neither required
//   nor forbidden to strike.
// - Playback strikes nothing where the page shows no note: every strike lies in a played beat of its track that
//   the page lays out (trills, tremolo picking, bends and the octave of a 12-string add strikes within it).
// - Where the ".gp5" save accepts the score, its reread holds every note of the page: same track, bar, onset in the
//   bar, string, key, tie and grace.
#include "view/beams.h"
#include "view/cursor_geometry.h"
#include "view/gui_test_main.h"
#include "view/hit_test.h"
#include "view/score_page.h"
#include "view/track_transposition.h"

#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "playback/midi_message.h"
#include "playback/note_spans.h"
#include "playback/sequence_assembly.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// A named namespace: the unity build puts this file beside others whose helpers have the same names.
namespace noteCountCorpus {

using tesk::Beat;
using tesk::Measure;
using tesk::Note;
using tesk::Score;
using tesk::Track;

// The longest time a grace note may sound before its beat.
constexpr std::int64_t graceLead = 960;

struct PageNote {
    int track = 0;
    int bar = 0;
    const Beat* beat = nullptr;
    const Note* note = nullptr;
};

// What a note is in any reading of the file: where it stands and what it plays.
using NoteKey = std::tuple<int, int, int, int, std::int64_t, int, int>; // track, bar, onset, string, key, tie, grace

NoteKey keyOf(const Score& score, int trackIndex, int bar, const Beat& beat, const Note& note)
{
    const Track& track = score.tracks.at(std::size_t(trackIndex));
    const int onset = beat.start - track.measures.at(std::size_t(bar)).start;
    // The fret -1 an older file gives a dead grace note draws ("x") and sounds at the open string as fret 0 does.
    return {trackIndex, bar, onset, note.string, tesk::notePitch(track, note), note.type == 2 ? 1 : 0,
            note.grace ? std::max(note.grace->fret, 0) : -1};
}

std::string describe(const NoteKey& key)
{
    const auto& [track, bar, onset, string, pitch, tie, grace] = key;
    std::ostringstream text;
    text << "track " << track + 1 << " bar " << bar + 1 << " onset " << onset << " string " << string << " key "
         << pitch << (tie != 0 ? " tie" : "") << (grace >= 0 ? " grace fret " + std::to_string(grace) : "");
    return text.str();
}

// The notes the page lays out in the multitrack page view, every track on every system.
std::vector<PageNote> laidOutNotes(ScorePage& page)
{
    std::vector<PageNote> notes;
    for (std::size_t row = 0; row < page.measureRows.size() && row < page.rowTracks.size(); ++row) {
        const int trackIndex = page.rowTracks[row];
        const Track& track = page.score->tracks.at(std::size_t(trackIndex));
        const int transposition = tesk::engraving::shownTransposition(page, track);
        for (const MeasureBox& box : page.measureRows[row]) {
            const Measure& bar = track.measures.at(std::size_t(box.bar));
            const tesk::engraving::MeasureBeams beams =
                tesk::engraving::measureBeams(track, bar, box, 0.0, false, page.staffSpace, transposition);
            for (const Beat* beat : beams.beats) {
                if (!tesk::engraving::columnAt(box, beat->start))
                    continue;
                for (const auto& [y, note] : tesk::engraving::noteHeights(track, bar, *beat, page.staffSpace, transposition))
                    notes.push_back({trackIndex, box.bar, beat, note});
            }
        }
    }
    return notes;
}

// Strikes of playback: per track, bar and key, the onsets from the bar's start in every pass of the bar. A strike
// just before a bar is also kept as a negative onset of that bar, where a grace note leads into it.
using Strikes = std::map<std::tuple<int, int, int>, std::vector<std::int64_t>>;

Strikes playbackStrikes(const Score& score, const PlaybackSequence& sequence, std::set<int>& playedBars)
{
    Strikes strikes;
    // A sequence that plays the bars straight from the first may leave their segments out.
    std::vector<PlaybackSegment> segments = sequence.segments;
    if (segments.empty() && !score.tracks.empty())
        for (std::size_t bar = 0; bar < score.tracks.front().measures.size(); ++bar) {
            const Measure& measure = score.tracks.front().measures[bar];
            segments.push_back({sequence.playedTick(measure.start, 0), measure.start, measure.length, int(bar)});
        }
    for (const PlaybackSegment& segment : segments)
        playedBars.insert(segment.bar);
    for (const PlaybackEvent& event : sequence.events) {
        if (event.track < 0 || (tesk::midiMessage::status(event.message) & 0xF0) != 0x90 ||
            tesk::midiMessage::data2(event.message) == 0)
            continue;
        const int pitch = tesk::midiMessage::data1(event.message);
        auto after = std::upper_bound(segments.begin(), segments.end(), event.tick,
                                      [](std::int64_t tick, const PlaybackSegment& s) { return tick < s.playedStart; });
        if (after != segments.begin()) {
            const PlaybackSegment& segment = *std::prev(after);
            strikes[{event.track, segment.bar, pitch}].push_back(event.tick - segment.playedStart);
        }
        if (after != segments.end() && after->playedStart - event.tick <= graceLead)
            strikes[{event.track, after->bar, pitch}].push_back(event.tick - after->playedStart);
    }
    return strikes;
}

bool struckWithin(const Strikes& strikes, int track, int bar, std::pair<std::int64_t, std::int64_t> keys,
                  std::int64_t from, std::int64_t to)
{
    for (std::int64_t key = std::max<std::int64_t>(keys.first, 0); key <= std::min<std::int64_t>(keys.second, 127); ++key) {
        const auto found = strikes.find({track, bar, int(key)});
        if (found != strikes.end() && std::any_of(found->second.begin(), found->second.end(),
                                                  [&](std::int64_t onset) { return onset >= from && onset < to; }))
            return true;
    }
    return false;
}

// Notes that continue the note before them on their string in their voice without a new attack: the end of a
// legato slide, and a hammer-on or pull-off onto the same key (a slur between equal notes reads as a tie).
std::set<const Note*> legatoContinuations(const Track& track)
{
    std::set<const Note*> ends;
    std::map<std::pair<int, int>, std::pair<const Beat*, const Note*>> previous; // (voice, string) -> last note
    std::vector<const Beat*> beats;
    for (const Measure& bar : track.measures)
        for (const Beat& beat : bar.beats)
            if (beat.status != 0)
                beats.push_back(&beat);
    std::stable_sort(beats.begin(), beats.end(), [](const Beat* a, const Beat* b) {
        return std::tie(a->voice, a->start) < std::tie(b->voice, b->start);
    });
    for (const Beat* beat : beats) {
        if (beat->status == 2) {
            for (auto it = previous.begin(); it != previous.end();)
                it = it->first.first == beat->voice ? previous.erase(it) : std::next(it);
            continue;
        }
        for (const Note& note : beat->notes) {
            const auto before = previous.find({beat->voice, note.string});
            if (before != previous.end() && before->second.first->start + before->second.first->ticks == beat->start) {
                const Note& last = *before->second.second;
                const bool legatoSlide = std::find(last.slides.begin(), last.slides.end(), 2) != last.slides.end();
                const bool slurredUnison = last.hammer && tesk::notePitch(track, last) == tesk::notePitch(track, note);
                if (legatoSlide || slurredUnison)
                    ends.insert(&note);
            }
            previous[{beat->voice, note.string}] = {beat, &note};
        }
    }
    return ends;
}

// A note its grace note glides to: a grace that slides or bends into it, neither of them dead. From the note's own
// key the grace has nowhere to go, and its attack is the note's.
bool reachedByItsGrace(const Track& track, const Note& note)
{
    return note.grace && !track.isPercussionTrack && note.type != 3 && !note.grace->isDead &&
           (note.grace->transition == 1 || note.grace->transition == 2);
}

// The keys a note may strike: its own, and where a bend or the whammy bar moves it, every key of the curve (in
// quarter tones), with a semitone to spare for vibrato and rounding.
std::pair<std::int64_t, std::int64_t> struckKeys(const Beat& beat, const Note& note, std::int64_t pitch)
{
    int low = 0;
    int high = 0;
    for (const auto* curve : {&note.bend, &beat.tremoloBar})
        for (const tesk::BendPoint& point : *curve) {
            low = std::min(low, point.value);
            high = std::max(high, point.value);
        }
    if (low == 0 && high == 0)
        return {pitch, pitch};
    return {pitch + low / 2 - 1, pitch + (high + 1) / 2 + 1};
}

bool isMidiKey(std::int64_t pitch) { return pitch >= 0 && pitch <= 127; }

struct Findings {
    std::size_t page = 0;       // notes laid out
    std::size_t excused = 0;    // of them, notes music lets pass without a strike
    std::vector<std::string> unshown;   // notes of the score the page does not lay out
    std::vector<std::string> silent;    // laid-out notes nobody hears
    std::vector<std::string> phantom;   // strikes where the page shows no note
    std::vector<std::string> lostOnSave;
    std::vector<std::string> addedOnSave;
    std::string save; // "" saved, else the refusal
};

Findings sweep(const std::shared_ptr<const Score>& score, const QString& savePath)
{
    Findings findings;
    ScorePage page;
    page.musicFontFamily = tesk::testing::musicFamily();
    page.multitrack = true;
    page.setScore(score);
    page.relayout(false);
    if (!page.layoutError.empty()) {
        findings.silent.push_back("layout failed: " + page.layoutError);
        return findings;
    }
    const std::vector<PageNote> notes = laidOutNotes(page);
    findings.page = notes.size();
    std::set<const Note*> shown;
    for (const PageNote& placed : notes)
        shown.insert(placed.note);
    for (std::size_t t = 0; t < score->tracks.size(); ++t)
        for (std::size_t b = 0; b < score->tracks[t].measures.size(); ++b)
            for (const Beat& beat : score->tracks[t].measures[b].beats)
                for (const Note& note : beat.notes)
                    if (beat.status != 0 && shown.count(&note) == 0)
                        findings.unshown.push_back(describe(keyOf(*score, int(t), int(b), beat, note)));

    std::set<int> playedBars;
    const Strikes strikes = playbackStrikes(*score, tesk::buildPlaybackSequence(*score, 0), playedBars);
    std::map<int, std::set<const Note*>> legatoEnds;
    for (std::size_t t = 0; t < score->tracks.size(); ++t)
        legatoEnds[int(t)] = legatoContinuations(score->tracks[t]);

    for (const PageNote& placed : notes) {
        const Track& track = score->tracks.at(std::size_t(placed.track));
        const Measure& bar = track.measures.at(std::size_t(placed.bar));
        const Note& note = *placed.note;
        const std::int64_t pitch = tesk::notePitch(track, note);
        const bool excused = note.type == 0 || note.type == 2 || legatoEnds[placed.track].count(&note) != 0 ||
                             reachedByItsGrace(track, note) || !isMidiKey(pitch) || playedBars.count(placed.bar) == 0;
        if (excused) {
            ++findings.excused;
            continue;
        }
        const std::int64_t onset = placed.beat->start - bar.start;
        const std::int64_t end = onset + std::max(placed.beat->ticks, 1);
        if (!struckWithin(strikes, placed.track, placed.bar, struckKeys(*placed.beat, note, pitch), onset, end))
            findings.silent.push_back(describe(keyOf(*score, placed.track, placed.bar, *placed.beat, note)));
        if (note.grace) {
            const std::int64_t grace = track.isPercussionTrack
                ? note.grace->fret
                : track.tuning.at(std::size_t(note.string - 1)) + std::max(track.offset, note.grace->fret);
            if (isMidiKey(grace) && !struckWithin(strikes, placed.track, placed.bar, {grace, grace}, onset - graceLead, end))
                findings.silent.push_back("grace before " +
                                          describe(keyOf(*score, placed.track, placed.bar, *placed.beat, note)));
        }
    }

    // Every strike lies in a beat of its track that the page lays out with a note in it.
    std::map<std::pair<int, int>, std::vector<std::pair<std::int64_t, std::int64_t>>> shownBeats; // (track, bar)
    for (const PageNote& placed : notes) {
        const Measure& bar = score->tracks.at(std::size_t(placed.track)).measures.at(std::size_t(placed.bar));
        const std::int64_t onset = placed.beat->start - bar.start;
        shownBeats[{placed.track, placed.bar}].emplace_back(onset - (placed.note->grace ? graceLead : 0),
                                                           onset + std::max(placed.beat->ticks, 1));
    }
    for (const auto& [where, onsets] : strikes) {
        const auto& [track, bar, pitch] = where;
        const auto& beats = shownBeats[{track, bar}];
        for (const std::int64_t onset : onsets) {
            if (onset < 0)
                continue; // only a grace leading in may stand before its bar
            const bool shown = std::any_of(beats.begin(), beats.end(), [&](const auto& beat) {
                return onset >= beat.first && onset < beat.second;
            });
            if (!shown)
                findings.phantom.push_back("track " + std::to_string(track + 1) + " bar " + std::to_string(bar + 1) +
                                           " onset " + std::to_string(onset) + " key " + std::to_string(pitch));
        }
    }

    try {
        tesk::gp::saveFile(score->document, savePath, {}, nullptr);
    } catch (const std::exception& error) {
        findings.save = error.what();
        return findings;
    }
    const Score saved = tesk::gp::readScore(savePath);
    std::multiset<NoteKey> before;
    for (const PageNote& placed : notes)
        before.insert(keyOf(*score, placed.track, placed.bar, *placed.beat, *placed.note));
    std::multiset<NoteKey> after;
    for (std::size_t t = 0; t < saved.tracks.size(); ++t)
        for (std::size_t b = 0; b < saved.tracks[t].measures.size(); ++b)
            for (const Beat& beat : saved.tracks[t].measures[b].beats)
                if (beat.status != 0)
                    for (const Note& note : beat.notes)
                        after.insert(keyOf(saved, int(t), int(b), beat, note));
    std::vector<NoteKey> lost;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    std::vector<NoteKey> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    for (const NoteKey& key : lost)
        findings.lostOnSave.push_back(describe(key));
    for (const NoteKey& key : added)
        findings.addedOnSave.push_back(describe(key));
    return findings;
}

std::string firstFew(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < 6; ++i)
        text += "\n    " + items[i];
    if (items.size() > 6)
        text += "\n    ... " + std::to_string(items.size() - 6) + " more";
    return text;
}

}


TEST(NoteCountCorpus, PagePlaybackAndSavedFileHoldTheSameNotes)
{
    tesk::testing::guiApplication();
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    int swept = 0;
    for (const std::string& file : corpusScoreFiles()) {
        std::shared_ptr<const tesk::Score> score;
        try {
            score = std::make_shared<const tesk::Score>(tesk::gp::readScore(QDir(root).filePath(QString::fromStdString(file))));
        } catch (const std::exception&) {
            continue; // refused on opening, which the readers' own tests cover
        }
        ++swept;
        const noteCountCorpus::Findings findings = noteCountCorpus::sweep(score, folder.filePath(QStringLiteral("swept.gp5")));
        std::cout << file << ": " << findings.page << " on the page (" << findings.unshown.size() << " not laid out), " << findings.page - findings.excused
                  << " to strike, " << findings.silent.size() << " silent, " << findings.phantom.size()
                  << " struck off the page, "
                  << (findings.save.empty() ? std::to_string(findings.lostOnSave.size()) + " lost and " +
                                                  std::to_string(findings.addedOnSave.size()) + " added by the save"
                                            : "save refused: " + findings.save)
                  << '\n';
        EXPECT_TRUE(findings.unshown.empty()) << file << ": notes the page does not lay out"
                                              << noteCountCorpus::firstFew(findings.unshown);
        EXPECT_TRUE(findings.silent.empty()) << file << ": notes of the page playback does not strike"
                                             << noteCountCorpus::firstFew(findings.silent);
        EXPECT_TRUE(findings.phantom.empty()) << file << ": strikes where the page shows no note"
                                              << noteCountCorpus::firstFew(findings.phantom);
        EXPECT_TRUE(findings.lostOnSave.empty()) << file << ": notes the saved file lacks" << noteCountCorpus::firstFew(findings.lostOnSave);
        EXPECT_TRUE(findings.addedOnSave.empty()) << file << ": notes the saved file adds"
                                                  << noteCountCorpus::firstFew(findings.addedOnSave);
    }
    EXPECT_GT(swept, 0);
}
