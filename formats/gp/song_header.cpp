// The version text and the song header: information, notice, lyrics, master effect, page setup,
// tempo and key.
#include "formats/gp/song_sections.h"

#include <array>
#include <stdexcept>

namespace tesk::gp {
namespace {

constexpr int maxNoticeLines = 10000;
// The least space a notice line is counted with: a count of 10000 needs 50000 bytes left before
// the lines are read.
constexpr int minStringBytes = 5;

struct VersionText {
    const char* text;
    int major;
    bool isV510;
    std::array<int, 3> tuple;
};

// Reading accepts all five texts. Writing picks entries 3 and 4 by position, so a new version must
// not shift them.
constexpr std::array<VersionText, 5> versionTexts = {{
    {"FICHIER RIVARE PRO v3.00", 3, false, {3, 0, 0}},
    {"FICHIER RIVARE PRO v4.00", 4, false, {4, 0, 0}},
    {"FICHIER RIVARE PRO v4.06", 4, false, {4, 0, 6}},
    {"FICHIER RIVARE PRO v5.00", 5, false, {5, 0, 0}},
    {"FICHIER RIVARE PRO v5.10", 5, true, {5, 1, 0}},
}};

// Must run before the other sections, since it sets stream.major and stream.isV510, on which their
// layouts depend.
std::string transferVersion(CodecStream& stream, Json& song)
{
    if (stream.writing) {
        if (!song.at("clipboard").is_null())
            throw std::runtime_error("Clipboard scores cannot be saved as GP5");
        // Just the exact tuple [5, 0, 0] gives a 5.00 file. A song read from version 3 or 4 has
        // another tuple and is written as 5.10.
        const bool v500 = song.at("versionTuple") == Json::array({5, 0, 0});
        const VersionText& version = versionTexts[v500 ? 3 : 4];
        transferString(stream, version.text, StringForm::Padded, 30);
        stream.major = 5;
        stream.isV510 = version.isV510;
        return version.text;
    }
    const std::string text = transferString(stream, std::string(), StringForm::Padded, 30);
    for (const VersionText& version : versionTexts) {
        if (text == version.text) {
            stream.major = version.major;
            stream.isV510 = version.isV510;
            // Kept in the song so that a later write can tell a 5.00 song from the others.
            song["versionTuple"] = Json::array({version.tuple[0], version.tuple[1], version.tuple[2]});
            return text;
        }
    }
    throw std::runtime_error("Unsupported Rivare Pro version");
}

void transferStrings(CodecStream& stream, Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        transferStringField(stream, object, key, StringForm::DoublePrefixed);
}

void transferNotice(CodecStream& stream, Json& song)
{
    Json& notice = song["notice"];
    // The cut to one above the limit keeps a huge count within int while leaving it recognisably
    // too large.
    const int count = transferCount(stream, stream.writing ? int(std::min<std::int64_t>(elementCount(notice), maxNoticeLines + 1)) : 0,
                                    maxNoticeLines);
    requireRemaining(stream, std::int64_t(count) * minStringBytes);
    if (stream.writing) {
        // An array or object gives one line per element, a bare string is written as a single
        // line, and null writes no line.
        if (notice.is_array() || notice.is_object()) {
            for (const Json& line : notice)
                transferString(stream, line.get<std::string>(), StringForm::DoublePrefixed);
        } else if (!notice.is_null()) {
            transferString(stream, notice.get<std::string>(), StringForm::DoublePrefixed);
        }
        return;
    }
    // Replaces what the template held, so the result has just the lines counted in the file.
    notice = Json::array();
    for (int i = 0; i < count; ++i)
        notice.push_back(transferString(stream, std::string(), StringForm::DoublePrefixed));
}

void transferLyrics(CodecStream& stream, Json& song)
{
    Json& lyrics = song["lyrics"];
    transferIntegerField(stream, lyrics, "trackChoice", 4, true);
    // No line count is stored. The number of lines comes from the song itself, which when reading
    // is the template, so the template must have as many lines as the file.
    for (Json& line : lyrics.at("lines")) {
        transferIntegerField(stream, line, "startingMeasure", 4, true);
        transferStringField(stream, line, "lyrics", StringForm::IntPrefixed);
    }
}

void transferMasterEffect(CodecStream& stream, Json& song)
{
    Json& master = song["masterEffect"];
    transferIntegerField(stream, master, "volume", 4, true);
    // This field has no place in the model: it is written as 0 and the value read is dropped.
    transferInteger(stream, 0, 4, true);
    if (!stream.writing) {
        // Reading needs an equalizer with its ten knobs in place before transferEqualizer fills
        // it.
        master["equalizer"] = Json{{"$type", "RSEEqualizer"}, {"knobs", Json(std::vector<double>(10, 0.0))}, {"gain", 0.0}};
    }
    transferEqualizer(stream, master["equalizer"], 10);
}

void transferCopyright(CodecStream& stream, Json& pageSetup)
{
    std::string first;
    std::string second;
    if (stream.writing) {
        const std::string& copyright = pageSetup.at("copyright").get_ref<const std::string&>();
        const auto lineBreak = copyright.find('\n');
        if (lineBreak == std::string::npos)
            throw std::runtime_error("GP5 copyright needs two lines");
        first = copyright.substr(0, lineBreak);
        second = copyright.substr(lineBreak + 1);
    }
    first = transferString(stream, first, StringForm::DoublePrefixed);
    second = transferString(stream, second, StringForm::DoublePrefixed);
    // The line break is put in even if both strings are empty, so a song that was read passes the
    // check above when it is written.
    pageSetup["copyright"] = first + "\n" + second;
}

void transferPageSetup(CodecStream& stream, Json& song)
{
    Json& pageSetup = song["pageSetup"];
    Json& size = pageSetup["pageSize"];
    transferIntegerField(stream, size, "x", 4, true);
    transferIntegerField(stream, size, "y", 4, true);
    Json& margin = pageSetup["pageMargin"];
    for (const char* key : {"left", "right", "top", "bottom"})
        transferIntegerField(stream, margin, key, 4, true);

    // Stored in hundredths: 1.0 is written as 100, and 100 is read as 1.0.
    const int proportion =
        transferInteger(stream, stream.writing ? scaledInteger(pageSetup.at("scoreSizeProportion"), 100) : 0, 4, true);
    pageSetup["scoreSizeProportion"] = double(proportion) / 100.0;
    transferIntegerField(stream, pageSetup, "headerAndFooter", 2, true);
    transferStrings(stream, pageSetup, {"title", "subtitle", "artist", "album", "words", "music", "wordsAndMusic"});
    transferCopyright(stream, pageSetup);
    transferStringField(stream, pageSetup, "pageNumber", StringForm::DoublePrefixed);
}

void transferKey(CodecStream& stream, Json& song)
{
    Json& key = song["key"];
    int value = 0;
    if (stream.writing) {
        const Json& pair = key.at("value");
        // The model may hold a pair or a bare number; just the first number of a pair is written.
        value = integerOf(pair.is_array() ? pair.at(0) : pair);
    }
    // One byte in version 5, four bytes in versions 3 and 4.
    value = transferInteger(stream, value, stream.major == 5 ? 1 : 4, true);
    if (!key.is_object())
        key = Json{{"$enum", "KeySignature"}};
    // The song-level key always ends with 0 as its second number, unlike the bar keys in
    // transferKeySignature, which keep both.
    key["value"] = Json::array({value, 0});
    // A filler of four bytes in version 5 and one in version 4; version 3 has none. Its value is
    // dropped on reading.
    if (stream.major >= 4)
        transferInteger(stream, 0, stream.major == 5 ? 4 : 1, true);
}

}

// The calls follow the file's byte order, so neither their order nor the version tests can change
// without shifting all that follows. transferVersion comes first because the tests depend on it.
std::string transferSongHeader(CodecStream& stream, Json& song, SongTransfer& transfer)
{
    const std::string version = transferVersion(stream, song);
    const int major = stream.major;
    transferStrings(stream, song, {"title", "subtitle", "artist", "album", "words"});
    if (major == 5)
        transferStringField(stream, song, "music", StringForm::DoublePrefixed);
    else
        song["music"] = song.at("words");
    transferStrings(stream, song, {"copyright", "tab", "instructions"});
    transferNotice(stream, song);
    if (major < 5) {
        if (!stream.writing) {
            // Versions 3 and 4 have no page setup section, so the template's value stays, turned
            // into a plain integer.
            Json& headerAndFooter = song["pageSetup"]["headerAndFooter"];
            headerAndFooter = integerOf(headerAndFooter);
        }
        // Kept in transfer because the bar headers do not exist yet; transferMeasureHeaders copies
        // it into each bar.
        transfer.songTripletFeel = transferInteger(stream, transfer.songTripletFeel, 1, false);
    }
    if (major >= 4)
        transferLyrics(stream, song);
    // Version 5.00 has no such block, so reading one leaves the template's master effect here.
    if (major == 5 && stream.isV510)
        transferMasterEffect(stream, song);
    if (major == 5) {
        transferPageSetup(stream, song);
        transferStringField(stream, song, "tempoName", StringForm::DoublePrefixed);
    }
    transferIntegerField(stream, song, "tempo", 4, true);
    if (major == 5 && stream.isV510)
        transferBoolField(stream, song, "hideTempo");
    transferKey(stream, song);
    return version;
}

}
