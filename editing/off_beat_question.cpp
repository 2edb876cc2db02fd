/*
 * Works out what a .gp5 save would do with the mix-table changes between beats and words it as a
 * question with details. Each answer is carried out on its own copy of the document and its
 * playing time measured, so the wording tells results rather than forecasts and the given score
 * stays as it was. The short helpers each word one phrase, from a place in a bar up to a whole
 * outcome, and the text and the details are put together from the same lines, shortened only for
 * the text. Bars and tracks are counted from zero in the data and from one in the wording.
 */
#include "editing/off_beat_question.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/clock_text.h"
#include "model/place_in_beats.h"
#include "model/spoken_list.h"
#include "model/score.h"
#include "view/timing_plan.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tesk::editing {

namespace {

// The question shows this many changes and, per answer, beat starts; its details show every one.
constexpr std::size_t changesShown = 10;
constexpr std::size_t beatStartsShown = 3;

// The reference points into the document, which must outlive it. at() throws for a bar without a
// header instead of reading past the end.
const Json& headerOf(const Json& document, int bar)
{
    return headersOf(document).at(static_cast<std::size_t>(bar));
}

// "bar 3, an eighth after beat 2": a tick as a musician counts its bar.
QString barPlace(const Json& document, int bar, std::int64_t tick)
{
    const Json& header = headerOf(document, bar);
    // The tick counts from the start of the song, so the bar's own start is taken off before it is
    // put into beats; a header without a start counts as starting at 0.
    return QStringLiteral("bar %1, %2").arg(bar + 1).arg(placeInBeats(tick - integerOr(header, "start", 0), header));
}

// "track 2 (Guitar 2)", or "track 2" for a track without a name.
QString trackText(const Json& document, int track)
{
    const Json* name = memberOf(tracksOf(document).at(static_cast<std::size_t>(track)), "name");
    QString text = QStringLiteral("track %1").arg(track + 1);
    // A name that is missing, not a string or empty leaves the number alone, so no empty brackets
    // appear.
    if (name != nullptr && name->is_string() && !name->get<std::string>().empty())
        text += QStringLiteral(" (%1)").arg(QString::fromStdString(name->get<std::string>()));
    return text;
}

// "tempo 103, volume 5 for all tracks and volume 9 in track 2 (Guitar 2)".
QString itemsText(const Json& document, const std::vector<SetItem>& items)
{
    QStringList parts;
    // A negative track adds no place, so an item such as "volume 5 for all tracks" has to carry
    // its reach in its own words, while track 1 adds " in track 2" and its name.
    for (const SetItem& item : items)
        parts << QString::fromStdString(item.what)
                     + (item.track >= 0 ? QStringLiteral(" in ") + trackText(document, item.track) : QString());
    return spokenList(parts);
}

// "the change's tempo 150 gives way to the beat's own tempo 100".
QString givingWayText(const Json& document, const TakenBeatStart& start)
{
    // Three counts are worded independently: the changes, the items they set and the beats. The
    // verb follows the items, so two changes setting one tempo read "the changes' tempo 150 gives
    // way". The texts go in through one arg call, which fills the markers in a single pass, so a
    // "%1" inside a track name is left as it is.
    return QStringLiteral("the %1 %2 %3 to the %4 own %5")
        .arg(start.givingChanges > 1 ? QStringLiteral("changes'") : QStringLiteral("change's"),
             itemsText(document, start.givesWay),
             start.givesWay.size() > 1 ? QStringLiteral("give way") : QStringLiteral("gives way"),
             start.owningBeats > 1 ? QStringLiteral("beats'") : QStringLiteral("beat's"),
             itemsText(document, start.ownStanding));
}

// "- bar 1 plays tempo 103 from beat 1 instead of tempo 100", "- bar 2 plays volume 6 in track 1 from beat 3; there
// the change's tempo 150 gives way to the beat's own tempo 100", "- bar 2, beat 3: the change's tempo 150 gives way
// to the beat's own tempo 100".
QString beatStartLine(const Json& document, const TakenBeatStart& start)
{
    const Json& header = headerOf(document, start.bar);
    const QString place = placeInBeats(start.tick - integerOr(header, "start", 0), header);
    // Where nothing new is heard from this beat start, only the giving way is left to tell, and
    // the line names the place without "plays".
    if (start.plays.empty())
        return QStringLiteral("- bar %1, %2: %3").arg(start.bar + 1).arg(place, givingWayText(document, start));
    QString line = QStringLiteral("- bar %1 plays %2 from %3")
                       .arg(start.bar + 1)
                       .arg(itemsText(document, start.plays), place);
    if (!start.replaces.empty())
        line += QStringLiteral(" instead of ") + itemsText(document, start.replaces);
    if (!start.givesWay.empty())
        line += QStringLiteral("; there ") + givingWayText(document, start);
    return line;
}

// The lines, the first `shown` of them where there are more and a last saying how many more the details list.
QStringList shortened(const QStringList& lines, std::size_t shown)
{
    // One line over the limit is still shown, because the closing line would take its place
    // anyway: with a limit of 10, 11 lines stay whole, while 12 become 10 and "and 2 more".
    if (static_cast<std::size_t>(lines.size()) <= shown + 1)
        return lines;
    QStringList kept = lines.mid(0, static_cast<qsizetype>(shown));
    kept << QStringLiteral("- and %1 more, listed under Show Details")
                .arg(lines.size() - static_cast<qsizetype>(shown));
    return kept;
}

// "3 keep their time, 8 move to an earlier beat start and 13 are left out", "all 24 keep their time".
QString countsText(const OffBeatOutcome& outcome)
{
    const auto count = [&outcome](OffBeatFate fate) {
        return static_cast<std::size_t>(std::count(outcome.fates.begin(), outcome.fates.end(), fate));
    };
    // The order here is the order in which the counts are said.
    struct Part {
        std::size_t count;
        const char* one;   // said of one change
        const char* many;  // said of several
    } const parts[] = {
        {count(OffBeatFate::KeepsItsTime), "keeps its time", "keep their time"},
        {count(OffBeatFate::Moves), "moves to an earlier beat start", "move to an earlier beat start"},
        {count(OffBeatFate::LeftOut), "is left out", "are left out"},
    };
    const std::size_t all = outcome.fates.size();
    QStringList said;
    for (const Part& part : parts) {
        if (part.count == 0)
            continue;
        const QString verb = QString::fromLatin1(part.count == 1 ? part.one : part.many);
        // When one fate covers every change, the count gives way to a plain phrase: "it" for one
        // change, "both" for two, "all 24" for 24. Zero counts were passed over before, so this
        // compares a real count.
        if (part.count == all)
            return all == 1 ? QStringLiteral("it ") + verb
                            : (all == 2 ? QStringLiteral("both ") : QStringLiteral("all %1 ").arg(all)) + verb;
        said << QStringLiteral("%1 %2").arg(part.count).arg(verb);
    }
    return spokenList(said);
}

// "The song then plays 0.2 seconds shorter (00:16.5 instead of 00:16.7).": whole seconds as the status bar counts
// them where the two differ by a second or more, else tenths, or hundredths where the tenths agree; two lengths
// that agree even so are as long.
QString lengthText(double after, double before)
{
    // Both lengths are in milliseconds, and a negative difference means shorter. Less than half a
    // millisecond counts as no difference.
    const double difference = after - before;
    if (std::abs(difference) < 0.5)
        return QStringLiteral("The song then plays as long as before (%1).").arg(clockText(before));
    int decimals = 0;
    // From 16700 to 16500 the difference is under a second and the tenths differ, so one decimal
    // is enough. A difference of 2500 keeps whole seconds on the clock, provided the two clock
    // texts differ.
    if (std::abs(difference) < 1000.0 || clockText(after) == clockText(before))
        decimals = clockText(after, 1) != clockText(before, 1) ? 1 : 2;
    const auto told = [decimals](double milliseconds) {
        return decimals == 0 ? clockText(milliseconds) : clockText(milliseconds, decimals);
    };
    // Even with hundredths the two clock texts can read alike, and the sentence below would then
    // say that a length is played instead of the same length.
    if (told(after) == told(before))
        return QStringLiteral("The song then plays as long as before (%1).").arg(clockText(before, 1));
    const double seconds = std::abs(difference) / 1000.0;
    // The amount has tenths even where the clock shows whole seconds, so 2500 reads "2.5 seconds".
    // With one decimal, 30 milliseconds across a tenth would read "0.0", hence the words for
    // anything under 0.05 seconds.
    const QString amount = decimals == 2 ? QStringLiteral("%1 seconds").arg(seconds, 0, 'f', 2)
                           : seconds < 0.05 ? QStringLiteral("less than a tenth of a second")
                                            : QStringLiteral("%1 seconds").arg(seconds, 0, 'f', 1);
    return QStringLiteral("The song then plays %1 %2 (%3 instead of %4).")
        .arg(amount, difference < 0 ? QStringLiteral("shorter") : QStringLiteral("longer"), told(after),
             told(before));
}

QStringList beatStartLines(const Json& document, const OffBeatOutcome& outcome)
{
    QStringList lines;
    for (const TakenBeatStart& start : outcome.beatStarts)
        lines << beatStartLine(document, start);
    return lines;
}

// "8 move to an earlier beat start and 16 are left out:", the beat starts they then play from, and how long the
// song then plays.
QString outcomeText(const Json& document, const OffBeatAnswer& answer, double before)
{
    const QStringList starts = beatStartLines(document, answer.outcome);
    // The counts end in a full stop when no beat start follows and in a colon when the list does.
    QString text = countsText(answer.outcome);
    if (starts.isEmpty())
        text += QStringLiteral(".");
    else
        text += QStringLiteral(":\n") + shortened(starts, beatStartsShown).join(QLatin1Char('\n'));
    return text + QLatin1Char('\n') + lengthText(answer.milliseconds, before);
}

// Every beat start and every change left out.
QString outcomeDetails(const Json& document, const OffBeatAnswer& answer)
{
    // The result is empty when there are neither beat starts nor changes left out;
    // offBeatQuestionTexts relies on that to drop the heading.
    QStringList lines = beatStartLines(document, answer.outcome);
    if (!answer.outcome.leftOut.empty()) {
        lines << QStringLiteral("Left out:");
        for (const LeftOutChange& each : answer.outcome.leftOut)
            lines << QStringLiteral("- %1 (%2)").arg(QString::fromStdString(each.what),
                                                    barPlace(document, each.bar, each.tick));
    }
    return lines.join(QLatin1Char('\n'));
}

// The copy comes first, as the placement works on the answer's document, and the time is measured
// last, so that it is that of the placed document. Score gets a further copy, which leaves the
// answer holding its own document for the save.
OffBeatAnswer placed(const Json& document, OffBeatPlacement how)
{
    OffBeatAnswer answer{document, {}, 0.0};
    answer.outcome = placeOffBeatChanges(answer.document, how);
    answer.milliseconds = mixing::playingMilliseconds(Score(Json(answer.document)));
    return answer;
}

}

std::optional<OffBeatQuestion> offBeatQuestion(const Score& score)
{
    const std::vector<OffBeatChange> changes = offBeatChanges(score.document);
    if (changes.empty())
        return std::nullopt;
    // Both answers start from the score's untouched document, so neither builds on the other. The
    // texts stay empty here because they can only be worded once both outcomes are known.
    OffBeatQuestion question{{}, {}, placed(score.document, OffBeatPlacement::OwnBeats),
                             placed(score.document, OffBeatPlacement::OntoBeats)};
    OffBeatTexts texts = offBeatQuestionTexts(score.document, changes, question.ownBeats, question.ontoBeats,
                                              mixing::playingMilliseconds(score));
    question.text = std::move(texts.text);
    question.details = std::move(texts.details);
    return question;
}

// Entry i of hadABeat in the first answer's outcome must belong to changes[i], so the changes have
// to come in the order in which they were placed.
OffBeatTexts offBeatQuestionTexts(const Json& document, const std::vector<OffBeatChange>& changes,
                                  const OffBeatAnswer& ownBeats, const OffBeatAnswer& ontoBeats, double milliseconds)
{
    const std::vector<bool>& hadABeat = ownBeats.outcome.hadABeat;
    // A change without an entry counts as having a beat, so a short list adds no remark about it.
    const auto hasOwnBeat = [&hadABeat](std::size_t i) { return i >= hadABeat.size() || hadABeat[i]; };
    bool tempos = true;
    bool laterInBeat = false;
    bool noneHasABeat = true;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        tempos = tempos && changes[i].tempoOnly;
        laterInBeat = laterInBeat || changes[i].later;
        noneHasABeat = noneHasABeat && !hasOwnBeat(i);
    }
    // Listed as they are heard, bar by bar.
    std::vector<std::size_t> order(changes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted rather than the changes, since hadABeat is looked up by the original
    // position. Ticks 960, 480, 960 give the order 1, 0, 2: the stable sort keeps changes of one
    // instant as they were listed.
    std::stable_sort(order.begin(), order.end(),
                     [&changes](std::size_t a, std::size_t b) { return changes[a].tick < changes[b].tick; });
    QStringList lines;
    for (const std::size_t index : order) {
        const OffBeatChange& change = changes[index];
        const Json& header = headerOf(document, change.bar);
        const QString holder = placeInBeats(change.beatStart - integerOr(header, "start", 0), header);
        // "on" is added only where the place begins with "beat", giving "starts on beat 2" but
        // "starts an eighth after beat 2".
        QString line = QStringLiteral("- %1 at %2, in the beat of %3%4 that starts %5%6")
                           .arg(QString::fromStdString(change.what), barPlace(document, change.bar, change.tick),
                                change.voice > 0 ? QStringLiteral("voice 2 of ") : QString(),
                                trackText(document, change.track),
                                holder.startsWith(QStringLiteral("beat")) ? QStringLiteral("on ") : QString(), holder);
        // The remark goes on single lines only while some changes do get a beat; if none does, one
        // sentence below the list says it for all.
        if (!noneHasABeat && !hasOwnBeat(index))
            line += QStringLiteral(" (no beat a .gp5 file can write starts there without changing how a note sounds)");
        lines << line;
    }
    const QString what = (tempos ? QStringLiteral("tempo change") : QStringLiteral("mix-table change"))
                         + (changes.size() == 1 ? QString() : QStringLiteral("s"));
    // Equal outcomes and times within half a millisecond are told once, under "Either way"; the
    // placed documents themselves are not compared.
    const bool alike = ownBeats.outcome == ontoBeats.outcome
                       && std::abs(ownBeats.milliseconds - ontoBeats.milliseconds) < 0.5;
    const QString outcomes =
        alike ? QStringLiteral("Either way, %1").arg(outcomeText(document, ownBeats, milliseconds))
              : QStringLiteral("Give Each a Beat: %1\n\nMove to Beat Starts: %2")
                    .arg(outcomeText(document, ownBeats, milliseconds),
                         outcomeText(document, ontoBeats, milliseconds));
    // Only this copy is shortened, as the details need the full list. The sentence about no beat
    // is added afterwards, so shortening cannot cut it off.
    QStringList shown = shortened(lines, changesShown);
    if (noneHasABeat)
        shown << (changes.size() == 1 ? QStringLiteral("No beat a .gp5 file can write starts there without changing "
                                                       "how a note sounds.")
                                      : QStringLiteral("No beat a .gp5 file can write starts at any of them without "
                                                       "changing how a note sounds."));
    OffBeatTexts texts;
    // The number fills %1 first; the remaining texts, which can hold track names, go in together
    // last, so nothing in them is taken for a marker.
    texts.text =
        QStringLiteral("This score holds %1 %2 between beats, and a .gp5 file holds a change only where a beat "
                       "starts, one of each kind to a beat:\n%3\n\nGive Each a Beat gives each a beat of its own at "
                       "its time, the beat it falls in cut there into rests or tied notes where they play as it "
                       "does, and moves the others to the last beat start at or before their time; Move to Beat "
                       "Starts moves each to the last beat start at or before its time%4. Where a beat start would "
                       "hold two changes of one kind, it keeps the later, which goes on after it, and leaves the "
                       "earlier out.\n\n%5\n\nCancel does not save.")
            .arg(changes.size())
            .arg(what, shown.join(QLatin1Char('\n')),
                 laterInBeat ? QStringLiteral(", a further change inside a beat still getting a beat of its own "
                                              "where one can start there")
                             : QString(),
                 outcomes);
    const QString ownDetails = outcomeDetails(document, ownBeats);
    const QString ontoDetails = outcomeDetails(document, ontoBeats);
    texts.details = QStringLiteral("The %1 between beats:\n%2").arg(what, lines.join(QLatin1Char('\n')));
    // Alike answers get one shared section and differing ones a section each; an answer without
    // details gets no heading.
    if (alike && !ownDetails.isEmpty())
        texts.details += QStringLiteral("\n\nEither way:\n") + ownDetails;
    if (!alike && !ownDetails.isEmpty())
        texts.details += QStringLiteral("\n\nGive Each a Beat:\n") + ownDetails;
    if (!alike && !ontoDetails.isEmpty())
        texts.details += QStringLiteral("\n\nMove to Beat Starts:\n") + ontoDetails;
    return texts;
}

}
