/*
 * Checks that the bytes of an encoded song can be compared with the song in memory without keeping
 * the decoded bars. The tests encode a small generated song and hold the verdict, the returned
 * document and the errors of readBack against a full decode of the same bytes. One test drives
 * readSongByBars directly and puts the bars handed to its callback back into the returned
 * document. The tests share no state, as each encodes its own bytes.
 */
#include "formats/gp/read_back.h"

#include "formats/gp/read_score.h"
#include "formats/gp/save_normalized_song.h"
#include "formats/gp/song_codec.h"
#include "tests/formats/gp/codec_song_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using tesk::Json;
using namespace tesk::gp::testing;

// Two tracks of three bars, each bar with a few one-note quarter beats.
Json smallSong()
{
    // Later tests address tracks 0 and 1, bars 0 to 2 and beat 3 of a bar, so a smaller song would
    // break their edits and the expected bar order.
    Json song = quarterNoteSong(24, 2);
    song["title"] = "Read back";
    return song;
}

TEST(ReadBack, WrittenSongReadsBackSameWithoutHoldingBars)
{
    const Json song = smallSong();
    const QByteArray bytes = tesk::gp::encodeSongBytes(song);
    const tesk::gp::ReadBack result = tesk::gp::readBack(bytes, song);
    EXPECT_TRUE(result.same);
    const Json decoded = tesk::gp::decode(bytes);
    EXPECT_EQ(result.document.at("sourceSha256"), decoded.at("sourceSha256"));
    EXPECT_EQ(result.document.at("song").at("versionTuple"), decoded.at("song").at("versionTuple"));
    // The measures key has to stay in each track, since at throws on a missing key; only the list
    // under it is empty.
    for (const Json& track : result.document.at("song").at("tracks"))
        EXPECT_TRUE(track.at("measures").empty());
}

// Every way the song being saved can differ from what its bytes read back as is found, in the bars
// and outside them, and each verdict agrees with the whole-song comparison.
TEST(ReadBack, FindsEveryKindOfDifferenceLikeTheWholeSongComparison)
{
    struct Case {
        const char* name;
        // Edits a copy of the song in place, while the encoded bytes stay those of the unedited
        // one.
        std::function<void(Json&)> change;
    };
    const Case cases[] = {
        {"fret of a note in the last bar", [](Json& s) { s["tracks"][1]["measures"][2]["voices"][0]["beats"][3]["notes"][0]["value"] = 17; }},
        {"beat removed from the first bar", [](Json& s) { s["tracks"][0]["measures"][0]["voices"][0]["beats"].erase(0); }},
        {"extra bar in one track", [](Json& s) { s["tracks"][0]["measures"].push_back(s["tracks"][0]["measures"][0]); }},
        {"bar missing from one track", [](Json& s) { s["tracks"][1]["measures"].erase(2); }},
        {"bar list that is no list", [](Json& s) { s["tracks"][1]["measures"] = nullptr; }},
        {"bar list removed", [](Json& s) { s["tracks"][1].erase("measures"); }},
        {"track name", [](Json& s) { s["tracks"][0]["name"] = "Renamed"; }},
        {"song title", [](Json& s) { s["title"] = "Other"; }},
        {"track added", [](Json& s) { s["tracks"].push_back(s["tracks"][0]); }},
    };
    const Json written = smallSong();
    const QByteArray bytes = tesk::gp::encodeSongBytes(written);
    const Json decodedSong = tesk::gp::decode(bytes).at("song");
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one change cannot hide behind an earlier one.
        Json song = written;
        c.change(song);
        EXPECT_FALSE(tesk::gp::readBack(bytes, song).same) << c.name;
        // The same edited song against the full decode: the comparison by bars may not be more
        // lenient than this one.
        EXPECT_FALSE(tesk::gp::sameCheckedSongs(song, decodedSong)) << c.name;
    }
}

TEST(ReadBack, NormalisedDifferencesStillCountAsTheSameSong)
{
    Json song = smallSong();
    // A version 3/4 track without clef transpositions reads back with the stored defaults.
    song["tracks"][0]["clefTranspose"] = nullptr;
    song["versionTuple"] = Json::array({5, 0, 0});
    const QByteArray bytes = tesk::gp::encodeSongBytes(song);
    // Changed only after encoding, so the bytes come from a song with 5, 0, 0 and are compared
    // with one that has 5, 1, 0. Neither this nor the null clefTranspose may turn the verdict to
    // false.
    song["versionTuple"] = Json::array({5, 1, 0});
    EXPECT_TRUE(tesk::gp::readBack(bytes, song).same);
}

TEST(SongByBars, HandsEveryBarInFileOrderAndTheyMakeUpTheDecodedSong)
{
    const Json song = smallSong();
    const QByteArray bytes = tesk::gp::encodeSongBytes(song);
    tesk::gp::CodecStream stream;
    stream.bytes = bytes;
    std::vector<std::pair<int, int>> order;
    Json rebuilt;
    // Indexing the empty rebuilt value creates its tracks and bar lists as the bars arrive, so a
    // bar delivered twice or left out shows up in the comparison with the decoded song.
    const auto keep = [&](int track, int bar, const Json& measure) {
        order.emplace_back(track, bar);
        rebuilt["tracks"][std::size_t(track)]["measures"].push_back(measure);
    };
    Json document = tesk::gp::readSongByBars(stream, keep);
    // Pairs are track, then bar: the first bar of both tracks comes before the second bar of
    // either, so {1, 0} precedes {0, 1}.
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    EXPECT_EQ(order, expected);
    for (std::size_t t = 0; t < 2; ++t)
        document["song"]["tracks"][t]["measures"] = rebuilt["tracks"][t]["measures"];
    // Compares everything, not just the bars, so the document returned beside the callback must
    // match decode in its other fields too.
    EXPECT_EQ(document, tesk::gp::decode(bytes));
}

TEST(ReadBack, DamagedBytesFailAsDecodingThemFails)
{
    const Json song = smallSong();
    const QByteArray bytes = tesk::gp::encodeSongBytes(song).left(200);
    std::string decodeError;
    try {
        tesk::gp::decode(bytes);
    } catch (const std::exception& error) {
        decodeError = error.what();
    }
    // Without an error from decode there would be nothing to compare with, and the test would
    // prove nothing about the cut bytes.
    ASSERT_FALSE(decodeError.empty());
    try {
        tesk::gp::readBack(bytes, song);
        ADD_FAILURE() << "damaged bytes read back";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), decodeError);
    }
}

}
