// GPIF tracks into model tracks: track order, one working track per staff and voice pair, MIDI settings,
// tuning, capo, chord table and lyrics, then the post-passes and the merge back into one track.
#include "formats/gp/gpif_convert.h"

#include "instruments/chord_definition.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tesk::gp {

namespace {

// Limits both the list of track ids and the number of tracks in the song while working tracks
// still wait for their merge.
constexpr int maxTracks = 256;

int parsedOr(const QString& text, int fallback)
{
    return gpifInt(text, fallback);
}

// Takes the first of three element names that is present. When none is, it returns the shared
// empty node, so callers can go on reading children and get their fallbacks.
const GpifNode& midiConnection(const GpifNode& track)
{
    for (const char* name : {"MidiConnection", "GeneralMidi", "MIDISettings"}) {
        const GpifNode& node = gpifChild(track, name);
        if (gpifPresent(node))
            return node;
    }
    return gpifChild(track, "MidiConnection");
}

// One of three signs is enough: the Percussion table, a drumKit instrument set, or primary channel
// 9. A channel that cannot be read leaves the third sign false. assignGpifFreeChannels uses the
// same test, so both agree on which tracks are drums.
bool isPercussion(const GpifNode& track)
{
    const GpifNode& connection = midiConnection(track);
    int channel = -1;
    return connection.attributes.value(QStringLiteral("table")) == QLatin1String("Percussion")
        || gpifText(gpifChild(gpifChild(track, "InstrumentSet"), "Type")) == QLatin1String("drumKit")
        || (gpifParseInt(gpifText(gpifChild(connection, "PrimaryChannel")), channel) && channel == 9);
}

// Reduces a level to steps of 8: 0.5 gives 8 * 8 = 64, and 0.78 gives 12.48, cut to 12, then 96.
// The caller must make sure that the index exists in the list.
int mixLevel(const QStringList& parameters, int index, int fallback)
{
    double value = 0;
    if (!gpifParseDouble(parameters[index], value))
        return fallback;
    // Clamping happens while the value is still a double, since converting a huge double to int is
    // undefined.
    const double scaled = std::trunc(value * 16);
    return int(std::clamp(scaled, 0.0, 16.0)) * 8;
}

// A staff's own property wins, and the track's stands in when the staff has none. The result may
// still be the empty node when neither has it.
const GpifNode& staffOrTrackProperty(const GpifNode& staff, const GpifNode& track, std::string_view name)
{
    const GpifNode& fromStaff = gpifProperty(staff, name);
    return gpifPresent(fromStaff) ? fromStaff : gpifProperty(track, name);
}

// A true-or-false property that a chord diagram holds among its own children; nothing when it has none.
std::optional<bool> diagramFlag(const GpifNode& diagram, QStringView name)
{
    for (const GpifNode& child : diagram.children) {
        // The first property of that name decides. A value other than "true", in whatever case,
        // counts as false, which is different from a property that is absent.
        if (child.name == QLatin1String("Property") && child.attributes.value(u"name") == name)
            return child.attributes.value(u"value").trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return std::nullopt;
}

// Finds how many pairs of voices one staff needs over the whole score, at least one. The model
// track takes two voices per pass, so convertGpifTrack makes one working track per pair. A bar
// with voices "5 6 -1 8" has its last used voice at index 3, and 3 / 2 + 1 gives two pairs.
int voicePairCount(const GpifContext& context, int globalStaffIndex)
{
    int pairs = 1;
    for (const GpifNode& masterBar : gpifChild(context.root, "MasterBars").children) {
        const QStringList barIds = splitWhitespace(gpifChild(masterBar, "Bars").text);
        // Every master bar has to name a bar for this staff, even if only "-1"; a shorter list
        // means the staves and bars cannot be matched.
        if (globalStaffIndex >= barIds.size())
            gpifFail("GPIF staff/bar references do not match");
        if (barIds[globalStaffIndex] == QLatin1String("-1"))
            continue;
        const GpifNode& bar = gpifReference(context, QStringLiteral("Bars"), barIds[globalStaffIndex]);
        const QStringList voiceIds = splitWhitespace(gpifChild(bar, "Voices").text);
        // Starts at 2 because the first two voices fit the pair that always exists.
        for (qsizetype i = 2; i < voiceIds.size(); ++i) {
            if (voiceIds[i] != QLatin1String("-1"))
                pairs = std::max(pairs, int(i / 2) + 1);
        }
    }
    return pairs;
}

// Builds one complete track for one staff and one voice pair: settings first, then the bars, then
// the pass that suits drums or strings. The track is not in the song yet when it returns; the
// caller adds it.
Json workingTrack(GpifContext& context, Json& song, const GpifNode& trackElement, const GpifNode& staff, int staffIndex,
                  int staffCount, int voicePair, int globalStaffIndex)
{
    Json track = gpifTemplate("Track");
    QString name = gpifText(gpifChild(trackElement, "Name"));
    // The suffixes keep working tracks of one source track apart. The second staff of Piano with
    // the second voice pair is called "Piano — Staff 2 — Voices 3–4".
    if (staffCount >= 2)
        name += QStringLiteral(" \u2014 Staff %1").arg(staffIndex + 1);
    if (voicePair > 0)
        name += QStringLiteral(" \u2014 Voices %1\u2013%2").arg(2 * voicePair + 1).arg(2 * voicePair + 2);
    track["name"] = name.toStdString();
    // Counts the tracks already in the song, so each working track must be added before the next
    // one is built, or two would share a number.
    track["number"] = int(song["tracks"].size()) + 1;

    const GpifNode& connection = midiConnection(trackElement);
    const bool percussion = isPercussion(trackElement);
    track["isPercussionTrack"] = percussion;
    const QString playback = gpifText(gpifChild(trackElement, "PlaybackState"));
    track["isMute"] = playback == QLatin1String("Mute");
    track["isSolo"] = playback == QLatin1String("Solo");
    int port = 0;
    // The file's ports 0 to 3 become 1 to 4. A missing or unreadable port gives 1, and one out of
    // range goes to the nearest end.
    track["port"] = gpifParseInt(gpifText(gpifChild(connection, "Port")), port) ? std::clamp(port, 0, 3) + 1 : 1;

    int primary = 0;
    const bool hasPrimary = gpifParseInt(gpifText(gpifChild(connection, "PrimaryChannel")), primary);
    int secondary = 0;
    const bool hasSecondary = gpifParseInt(gpifText(gpifChild(connection, "SecondaryChannel")), secondary);
    Json& channel = track["channel"];
    channel["channel"] = percussion ? 9 : std::clamp(hasPrimary ? primary : 0, 0, 15);
    // Falls back to the primary channel when only that one is named, so both parts of the track
    // share a channel.
    channel["effectChannel"] = percussion ? 9 : std::clamp(hasSecondary ? secondary : hasPrimary ? primary : 0, 0, 15);

    const GpifNode& soundMidi = gpifChild(gpifChild(gpifChild(trackElement, "Sounds"), "Sound"), "MIDI");
    int program = 0;
    // The sound's own program comes before that of the connection. The fallback is set only after
    // both reads fail; gpifParseInt leaves the variable alone on failure, so a first success is
    // kept.
    if (!gpifParseInt(gpifText(gpifChild(soundMidi, "Program")), program)
        && !gpifParseInt(gpifText(gpifChild(connection, "Program")), program))
        program = percussion ? 0 : 24;
    channel["instrument"] = std::clamp(program, 0, 127);
    channel["bank"] = std::clamp(parsedOr(gpifText(gpifChild(soundMidi, "MSB")), 0), 0, 127);

    const QStringList color = splitWhitespace(gpifChild(trackElement, "Color").text);
    // With fewer than three numbers the colour of the template stays.
    if (color.size() >= 3) {
        track["color"]["r"] = std::clamp(parsedOr(color[0], 0), 0, 255);
        track["color"]["g"] = std::clamp(parsedOr(color[1], 0), 0, 255);
        track["color"]["b"] = std::clamp(parsedOr(color[2], 0), 0, 255);
    }
    const QStringList parameters =
        splitWhitespace(gpifChild(gpifChild(gpifChild(trackElement, "RSE"), "ChannelStrip"), "Parameters").text);
    // Entry 12 is read below, so thirteen entries are the least that will do. A shorter list
    // leaves the template's volume and balance.
    if (parameters.size() >= 13) {
        channel["volume"] = mixLevel(parameters, 12, 96);
        channel["balance"] = mixLevel(parameters, 11, 64);
    }

    QStringList pitches = splitWhitespace(gpifChild(staffOrTrackProperty(staff, trackElement, "Tuning"), "Pitches").text);
    const bool hasPitches = !pitches.isEmpty();
    // Drums get six strings of pitch 0 even if the file gives them a tuning; pitched tracks get
    // them only when it gives none.
    if (percussion || pitches.isEmpty())
        pitches = QStringList(6, QStringLiteral("0"));
    // The label in this message relies on convertGpifTrack having stored the track's number and
    // name in the context.
    if (pitches.size() > 16)
        gpifUnsupported(QStringLiteral("The file gives %1 strings to %2, and a track in this program has at most "
                                       "sixteen.")
                            .arg(QString::number(pitches.size()), gpifTrackLabel(context.trackNumber, context.trackName)));
    Json& strings = track["strings"];
    strings = Json::array();
    // The file lists strings in the opposite order to the model, so the last pitch becomes string
    // 1. For "40 45 50 55 59 64", string 1 gets 64 and string 6 gets 40.
    for (qsizetype i = pitches.size() - 1; i >= 0; --i) {
        int pitch = 0;
        if (!gpifParseInt(pitches[i], pitch) || pitch < 0 || pitch > 127)
            gpifFail("Invalid GPIF tuning pitch");
        Json string = gpifTemplate("RivareString");
        string["number"] = int(strings.size()) + 1;
        string["value"] = pitch;
        strings.push_back(std::move(string));
    }
    track["settings"]["tablature"] = hasPitches || percussion;
    track["offset"] =
        std::clamp(parsedOr(gpifText(gpifChild(staffOrTrackProperty(staff, trackElement, "CapoFret"), "Fret")), 0), 0, 36);
    track["clefTranspose"] = 0;
    track["clefTransposeSecondary"] = 0;
    // The file says how far each part sounds from its written notes (a guitar or a bass an octave below them, a
    // piano, a voice or a violin at them, an instrument in another key another interval away), a version 7-8 file
    // in octaves and semitones, a version 6 file in semitones alone; the track keeps how far its notes stand above
    // the sound. A file that says nothing keeps the guitar's octave.
    const GpifNode& transpose = gpifChild(trackElement, "Transpose");
    const GpifNode& partSounding = gpifChild(gpifChild(trackElement, "PartSounding"), "TranspositionPitch");
    std::optional<long long> soundAboveWritten;
    // Twelve is a long long so that an extreme octave cannot overflow the product.
    if (gpifPresent(transpose))
        soundAboveWritten = 12LL * parsedOr(gpifText(gpifChild(transpose, "Octave")), 0)
            + parsedOr(gpifText(gpifChild(transpose, "Chromatic")), 0);
    else if (gpifPresent(partSounding))
        soundAboveWritten = parsedOr(gpifText(partSounding), 0);
    // The sign turns round because the track stores written above sound: Octave -1 and Chromatic 0
    // give -12, stored as 12. Drums, and tracks whose file says nothing, keep the template's
    // value.
    if (!percussion && soundAboveWritten)
        track["writtenTranspose"] = int(std::clamp(-*soundAboveWritten, -48LL, 48LL));
    track["measures"] = Json::array();

    // Needs the finished string list for its count. It also replaces context.chords, so the chords
    // found there belong to this working track only until the next one is built.
    const GpifChordDisplay chordDisplay = readGpifChords(context, trackElement, staff, int(strings.size()));
    track["settings"]["diagramsAreBelow"] = chordDisplay.names;
    track["settings"]["diagramsInScore"] = chordDisplay.diagrams;
    // Only the first working track of a source track reads the lyrics, as they belong to the track
    // and not to a staff or voice pair.
    if (staffIndex == 0 && voicePair == 0)
        readGpifLyrics(song, trackElement, track);

    // One flat list over all elements in document order. An articulation without a readable number
    // still takes a place, with 35, so that those after it keep their positions.
    std::vector<int> articulationNotes;
    for (const GpifNode& element : gpifChild(gpifChild(trackElement, "InstrumentSet"), "Elements").children) {
        for (const GpifNode& articulation : gpifChild(element, "Articulations").children)
            articulationNotes.push_back(parsedOr(gpifText(gpifChild(articulation, "OutputMidiNumber")), 35));
    }
    // Version 8 files start lower: 79 is also the highest mean at which adjustLoudness adds 16,
    // which brings such a note to the 95 used for earlier versions.
    const int startVelocity = context.versionAtLeast8 ? 79 : 95;
    // One entry for each voice of the pair, here and in stringFrets. Both start afresh for each
    // working track.
    int velocity[2] = {startVelocity, startVelocity};
    StringFrets stringFrets[2];
    convertGpifBars(context, song, track, globalStaffIndex, voicePair, velocity, stringFrets, articulationNotes);
    if (percussion)
        normalizeDrumTrack(context, track);
    else
        fitGpifStrings(context, track);
    return track;
}

}

// The master track's list sets the order. Without one, the order of the track elements is used. An
// element without an id gives an empty string here, which gpifReference later refuses because
// buildGpifIndex does not store empty ids.
QStringList readGpifTrackOrder(const GpifContext& context)
{
    QStringList ids = splitWhitespace(gpifChild(gpifChild(context.root, "MasterTrack"), "Tracks").text);
    if (ids.isEmpty()) {
        for (const GpifNode& track : gpifChild(context.root, "Tracks").children)
            ids.push_back(track.attributes.value(QStringLiteral("id")));
    }
    if (ids.isEmpty() || ids.size() > maxTracks)
        gpifFail("Invalid GPIF track count");
    return ids;
}

// Converts one source track into as many working tracks as it has staves and voice pairs, then
// merges them, so that the song's tracks stay in step with the list of ids.
void convertGpifTrack(GpifContext& context, Json& song, const QString& trackId, int& globalStaffIndex)
{
    const GpifNode& trackElement = gpifReference(context, QStringLiteral("Tracks"), trackId);
    Json& tracks = song["tracks"];
    const int firstIndex = int(tracks.size());
    context.trackNumber = firstIndex + 1;
    context.trackName = gpifText(gpifChild(trackElement, "Name"));
    const GpifNode& staves = gpifChild(trackElement, "Staves");
    const int staffCount = int(staves.children.size());
    // A track without staves still gets one pass, with the track element itself standing in as the
    // staff, and still uses up one place in the master bars' lists.
    const int passes = std::max(staffCount, 1);
    for (int s = 0; s < passes; ++s) {
        const GpifNode& staff = staffCount == 0 ? trackElement : staves.children[std::size_t(s)];
        const int pairs = voicePairCount(context, globalStaffIndex);
        for (int p = 0; p < pairs; ++p) {
            // The limit counts working tracks still waiting for their merge; it is checked before any bar is
            // converted, so a file cannot make the importer convert bars it will refuse anyway.
            if (tracks.size() >= std::size_t(maxTracks))
                gpifFail("Too many imported tracks");
            Json track = workingTrack(context, song, trackElement, staff, s, staffCount, p, globalStaffIndex);
            tracks.push_back(std::move(track));
        }
        // Advances once per staff and not per voice pair, since all pairs of a staff read the same
        // bars.
        ++globalStaffIndex;
    }
    // A single working track is already the final one and needs no merge.
    if (int(tracks.size()) - firstIndex > 1)
        mergeGpifWorkingTracks(context, song, firstIndex, trackElement);
    // Runs after the merge so that the sound changes go to the track that remains, not to a
    // working track that is about to be folded in.
    applyGpifSoundAutomations(context, song, trackElement, tracks[std::size_t(firstIndex)]);
}

// Works in two passes. The first gathers the channels that the file names, and the second gives
// the lowest free ones to the other tracks. In one pass, an early track without a channel could
// take one that a later track names. With channels 0 and 1 named by later tracks, the first track
// gets 2.
void assignGpifFreeChannels(const GpifContext& context, Json& song, const QStringList& trackIds)
{
    constexpr int drumChannel = 9;
    Json& tracks = song["tracks"];
    const std::size_t count = std::min(tracks.size(), std::size_t(trackIds.size()));
    // The drum channel counts as taken from the start, even in a song without drums, so no pitched
    // track is given it here.
    std::set<int> named{drumChannel};
    // Tracks without a channel, and whether the file names their effect channel.
    std::vector<std::pair<std::size_t, bool>> unnamed;
    for (std::size_t i = 0; i < count; ++i) {
        const GpifNode& element = gpifReference(context, QStringLiteral("Tracks"), trackIds[qsizetype(i)]);
        const GpifNode& connection = midiConnection(element);
        const Json& channel = tracks[i]["channel"];
        int number = 0;
        // Drums count as named even without a channel in the file, because workingTrack has
        // already put them on channel 9.
        if (isPercussion(element) || gpifParseInt(gpifText(gpifChild(connection, "PrimaryChannel")), number)) {
            named.insert(channel["channel"].get<int>());
            named.insert(channel["effectChannel"].get<int>());
            continue;
        }
        const bool namesEffect = gpifParseInt(gpifText(gpifChild(connection, "SecondaryChannel")), number);
        // A named effect channel is kept out of the free ones too, even though the track's main
        // channel is still open.
        if (namesEffect)
            named.insert(channel["effectChannel"].get<int>());
        unnamed.emplace_back(i, namesEffect);
    }
    for (const auto& [i, namesEffect] : unnamed) {
        int free = 0;
        while (free < 16 && named.count(free))
            ++free;
        // Once every channel is named, the rest stay where the file leaves them.
        if (free == 16)
            return;
        Json& channel = tracks[i]["channel"];
        channel["channel"] = free;
        // An effect channel named by the file stays; otherwise it follows the new main channel.
        if (!namesEffect)
            channel["effectChannel"] = free;
        // Marks the channel as taken, so the next track without one gets a different channel.
        named.insert(free);
    }
}

// Fills context.chords for one staff and tells whether names and diagrams are to be shown. String
// positions are worked out from stringCount, which must match the track's tuning.
GpifChordDisplay readGpifChords(GpifContext& context, const GpifNode& track, const GpifNode& staff, int stringCount)
{
    context.chords.clear();
    bool anyItem = false;
    bool anyName = false;
    bool anyDiagram = false;
    // The staff's collections come after the track's, so a staff chord replaces a track chord with
    // the same id. A missing property gives the empty node, which simply has no items.
    const GpifNode* sources[] = {&gpifProperty(track, "ChordCollection"), &gpifProperty(track, "DiagramCollection"),
                                 &gpifProperty(staff, "ChordCollection"), &gpifProperty(staff, "DiagramCollection")};
    for (const GpifNode* source : sources) {
        for (const GpifNode& item : gpifChild(*source, "Items").children) {
            Json chord = chords::blankChord(stringCount);
            chord["name"] = item.attributes.value(QStringLiteral("name")).toStdString();
            const GpifNode& diagram = gpifChild(item, "Diagram");
            chord["show"] = gpifPresent(diagram);
            anyItem = true;
            // The two flags have opposite defaults: a name shows unless ShowName says otherwise,
            // while a diagram shows only when ShowDiagram says so. One chord is enough to turn
            // either on for the whole track.
            anyName = anyName || diagramFlag(diagram, u"ShowName").value_or(true);
            anyDiagram = anyDiagram || (gpifPresent(diagram) && diagramFlag(diagram, u"ShowDiagram").value_or(false));
            const int baseFret = parsedOr(diagram.attributes.value(QStringLiteral("baseFret")).trimmed(), 0);
            chord["firstFret"] = (long long)baseFret + 1;
            Json& strings = chord["strings"];
            for (const GpifNode& fret : diagram.children) {
                if (fret.name != QLatin1String("Fret"))
                    continue;
                int string = 0;
                // Turns the string number round, as the tuning was: with six strings, 0 goes to
                // index 5 and 5 to index 0. An unreadable number is treated as 0.
                const long long index = gpifParseInt(fret.attributes.value(QStringLiteral("string")).trimmed(), string)
                    ? (long long)stringCount - 1 - string
                    : (long long)stringCount - 1;
                // A diagram may name a string that this staff does not have; that fret is dropped
                // and the rest of the chord is kept.
                if (index < 0 || index >= (long long)strings.size())
                    continue;
                int offset = 0;
                const bool hasFret = gpifParseInt(fret.attributes.value(QStringLiteral("fret")).trimmed(), offset);
                // Frets in the file count from the base fret: base 4 and fret 2 give 6. The sum is
                // made in long long so that extreme values cannot overflow.
                strings[std::size_t(index)] = hasFret ? (long long)baseFret + offset : (long long)baseFret;
            }
            context.chords[item.attributes.value(QStringLiteral("id"))] = std::move(chord);
        }
    }
    // Without chords, names are on and diagrams are off.
    return {!anyItem || anyName, anyDiagram};
}

// The song has room for the lyrics of one track, so the first track with lyric text takes it. A
// trackChoice of 0 means that no track has done so yet.
void readGpifLyrics(Json& song, const GpifNode& track, const Json& outputTrack)
{
    Json& lyrics = song["lyrics"];
    if (lyrics["trackChoice"].get<int>() != 0)
        return;
    std::size_t line = 0;
    // Only lines with text move the counter on, so blank lines leave no gaps, and a sixth filled
    // line is ignored.
    for (const GpifNode& child : gpifChild(track, "Lyrics").children) {
        if (child.name != QLatin1String("Line") || line >= 5)
            continue;
        const QString text = gpifText(gpifChild(child, "Text"));
        if (text.isEmpty())
            continue;
        // Set only once a line with text is found, so a track with nothing but blank lines leaves
        // the choice to a later track.
        lyrics["trackChoice"] = outputTrack["number"];
        Json& target = lyrics["lines"][line];
        // The file counts bars from 0 and the song from 1, so an offset of 0, or a missing one,
        // starts at measure 1.
        target["startingMeasure"] = (long long)parsedOr(gpifText(gpifChild(child, "Offset")), 0) + 1;
        target["lyrics"] = text.toStdString();
        ++line;
    }
}

}
