/*
 * Feeds altered score documents to the Score constructor and checks that each is either built or
 * refused through a std::exception that carries a message. A document rich in optional fields is
 * walked to collect a JSON pointer to each value, then one place at a time is overwritten or, for
 * object members, erased. Documents that are accepted also go through expandRepeats. A second test
 * adds extra keys to the same document and compares the compiled first beat with that of the plain
 * one.
 */
#include "model/repeat_expansion.h"
#include "model/score.h"

#include "model/score_builder.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

namespace {

using tesk::Json;
using namespace tesk::testing;

// A small score that exercises every compiled field: repeats, a marker, a mix change, a chord, and notes with
// grace, bend, harmonic, trill and tremolo picking.
Json richDocument()
{
    Json fancy = note(2, 5);
    fancy["effect"]["grace"] = kind("GraceEffect");
    fancy["effect"]["bend"] = kind("BendEffect");
    fancy["effect"]["bend"]["points"] = Json::array({kind("BendPoint")});
    fancy["effect"]["harmonic"] = kind("ArtificialHarmonic");
    fancy["effect"]["trill"] = kind("TrillEffect");
    fancy["effect"]["tremoloPicking"] = kind("TremoloPickingEffect");
    fancy["effect"]["tremoloPicking"]["duration"]["value"] = 16;
    Json played = beat(duration(4), {note(1, 0), fancy});
    played["effect"]["chord"] = kind("Chord");
    played["effect"]["mixTableChange"] = kind("MixTableChange");
    played["effect"]["mixTableChange"]["tempo"] = kind("MixTableItem");

    ScoreBuilder builder;
    builder.bar().beat(played).beat(rest(duration(2))).voice(1).beat(beat(duration(1), {note(3, 3)}));
    builder.lastHeader()["isRepeatOpen"] = true;
    builder.lastHeader()["marker"] = kind("Marker");
    builder.bar(3, 4).beat(emptyBeat());
    builder.lastHeader()["repeatClose"] = 1;
    builder.lastHeader()["direction"] = {{"$type", "DirectionSign"}, {"name", "Segno"}};
    return builder.document();
}

// Depth first, a container before its members, so the first path is the empty pointer of the root
// itself.
void collectPaths(const Json& value, const Json::json_pointer& here, std::vector<Json::json_pointer>& paths)
{
    paths.push_back(here);
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            collectPaths(member, here / key, paths);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collectPaths(value[i], here / i, paths);
    }
}

// Builds the score and, when it is accepted, expands its repeats: either may refuse, neither may crash.
void buildOrRefuse(Json document, const std::string& what)
{
    // JSON library errors and the score's own refusals both derive from std::exception and land in
    // the first handler. The checks are non-fatal, so one bad variant does not stop the rest.
    try {
        const tesk::Score score(std::move(document));
        // A document whose track list was replaced by an empty array can still compile, and then
        // there is no tracks[0] to expand.
        if (!score.tracks.empty())
            tesk::expandRepeats(score.tracks[0].measures);
    } catch (const std::exception& error) {
        EXPECT_FALSE(std::string(error.what()).empty()) << what;
    } catch (...) {
        ADD_FAILURE() << what << ": threw something that is no std::exception";
    }
}

TEST(ScoreRobustness, AnyMemberReplacedOrRemovedIsBuiltOrRefusedWithAMessage)
{
    const Json original = richDocument();
    ASSERT_NO_THROW(tesk::Score{Json(original)});
    std::vector<Json::json_pointer> paths;
    collectPaths(original, Json::json_pointer(), paths);
    // Guards against a walk that finds too little, which would let the loops below pass while
    // testing hardly anything.
    ASSERT_GT(paths.size(), 500u);
    // 4294967297 is 2^32 + 1, which would turn into a harmless-looking 1 if it were cut to 32 bits
    // before its range is checked.
    const Json replacements[] = {nullptr, true, -1, 4294967297LL, 1e300, -0.5, "text", Json::array(), Json::object()};

    for (const auto& path : paths) {
        // The root has no last token, so back() on its path would throw outside buildOrRefuse.
        if (path.empty())
            continue;
        for (const Json& replacement : replacements) {
            // Each variant starts from a fresh copy, so a failure message names the one change
            // that caused it.
            Json changed = original;
            changed[path] = replacement;
            buildOrRefuse(std::move(changed), path.to_string() + " = " + replacement.dump());
        }
        // Only object members are erased; array elements are just replaced.
        if (original[path.parent_pointer()].is_object()) {
            Json removed = original;
            removed[path.parent_pointer()].erase(path.back());
            buildOrRefuse(std::move(removed), path.to_string() + " removed");
        }
    }
}

TEST(ScoreRobustness, WorkingCopyKeysAreIgnored)
{
    Json document = richDocument();
    // Points into document, so it must not be used once document is moved into the second score.
    Json& firstBeat = document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0];
    firstBeat["notes"][0]["$retuningDelete"] = true;
    firstBeat["notes"][0]["_pianoRollPlacement"] = {{"string", 9}};
    firstBeat["effect"]["mixTableChange"]["_restore"] = true;
    firstBeat["effect"]["mixTableChange"]["_gpifOffset"] = 120;
    firstBeat["$extra"] = "kept";
    firstBeat["zzz"] = 1;
    document["_localMeasures"] = false;

    const tesk::Score plain(richDocument());
    const tesk::Score marked(std::move(document));
    const tesk::Beat& a = plain.tracks[0].measures[0].beats[0];
    const tesk::Beat& b = marked.tracks[0].measures[0].beats[0];
    ASSERT_EQ(b.notes.size(), a.notes.size());
    EXPECT_EQ(b.notes[0].string, a.notes[0].string);
    EXPECT_EQ(b.notes[1].grace.has_value(), a.notes[1].grace.has_value());
    EXPECT_EQ(b.tempo, a.tempo);
    EXPECT_EQ(b.mixTableChange["_gpifOffset"], 120) << "the mix change is carried whole for playback";
}

}
