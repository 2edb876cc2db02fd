#include "editing/off_beat_question.h"

#include "editing/document_access.h"
#include "editing/json_read.h"
#include "model/clock_text.h"
#include "model/place_in_beats.h"
#include "model/score.h"
#include "view/timing_plan.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tesk::editing {

namespace {

// "bar 3, an eighth after beat 2": a tick as a musician counts its bar.
QString barPlace(const Json& document, int bar, std::int64_t tick)
{
    const Json& header = headersOf(document).at(static_cast<std::size_t>(bar));
    return QStringLiteral("bar %1, %2").arg(bar + 1).arg(placeInBeats(tick - integerOr(header, "start", 0), header));
}

QString leftOutText(const Json& document, const std::vector<LeftOutChange>& leftOut)
{
    constexpr std::size_t named = 5;
    QStringList names;
    for (std::size_t i = 0; i < leftOut.size() && i < named; ++i)
        names << QStringLiteral("%1 (%2)").arg(QString::fromStdString(leftOut[i].what),
                                               barPlace(document, leftOut[i].bar, leftOut[i].tick));
    QString list = names.join(QStringLiteral(", "));
    if (leftOut.size() > named)
        list += QStringLiteral(" and %1 more").arg(leftOut.size() - named);
    return leftOut.size() == 1 ? QStringLiteral("1 change is left out: %1").arg(list)
                               : QStringLiteral("%1 changes are left out: %2").arg(leftOut.size()).arg(list);
}

// Two playing times told apart: "03:12" and "03:15", or with tenths where the seconds agree, "00:13.1" and "00:13.6".
std::pair<QString, QString> clockTexts(double after, double before)
{
    if (clockText(after) != clockText(before))
        return {clockText(after), clockText(before)};
    const auto tenths = [](double milliseconds) {
        return clockText(milliseconds)
               + QStringLiteral(".%1").arg(static_cast<long long>(std::max(0.0, milliseconds) / 100.0) % 10);
    };
    return {tenths(after), tenths(before)};
}

QString lengthText(double after, double before)
{
    const double difference = after - before;
    if (std::abs(difference) < 0.5)
        return QStringLiteral("the song plays as long as before (%1)").arg(clockText(before));
    const auto [afterText, beforeText] = clockTexts(after, before);
    const QString amount = std::abs(difference) < 50.0
                               ? QStringLiteral("less than a tenth of a second")
                               : QStringLiteral("%1 seconds").arg(std::abs(difference) / 1000.0, 0, 'f', 1);
    return QStringLiteral("the song plays %1 %2 (%3 instead of %4)")
        .arg(amount, difference < 0 ? QStringLiteral("shorter") : QStringLiteral("longer"), afterText, beforeText);
}

// "3 keep their time and 21 move; 16 changes are left out: ...; the song plays 4.2 seconds shorter (...)".
QString outcomeText(const Json& document, const OffBeatAnswer& answer, double before)
{
    const std::vector<bool>& keeps = answer.outcome.keepsItsTime;
    const auto kept = static_cast<std::size_t>(std::count(keeps.begin(), keeps.end(), true));
    const std::size_t moved = keeps.size() - kept;
    QString text;
    const QString all = keeps.size() == 2 ? QStringLiteral("both") : QStringLiteral("all %1").arg(keeps.size());
    if (moved == 0)
        text = keeps.size() == 1 ? QStringLiteral("it keeps its time") : all + QStringLiteral(" keep their time");
    else if (kept == 0)
        text = keeps.size() == 1 ? QStringLiteral("it moves") : all + QStringLiteral(" move");
    else
        text = QStringLiteral("%1 %2 and %3 %4")
                   .arg(kept)
                   .arg(kept == 1 ? QStringLiteral("keeps its time") : QStringLiteral("keep their time"))
                   .arg(moved)
                   .arg(moved == 1 ? QStringLiteral("moves") : QStringLiteral("move"));
    if (!answer.outcome.leftOut.empty())
        text += QStringLiteral("; ") + leftOutText(document, answer.outcome.leftOut);
    return text + QStringLiteral("; ") + lengthText(answer.milliseconds, before);
}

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
    OffBeatQuestion question{{}, placed(score.document, OffBeatPlacement::OwnBeats),
                             placed(score.document, OffBeatPlacement::OntoBeats)};
    question.text = offBeatQuestionText(score.document, changes, question.ownBeats, question.ontoBeats,
                                        mixing::playingMilliseconds(score));
    return question;
}

QString offBeatQuestionText(const Json& document, const std::vector<OffBeatChange>& changes,
                            const OffBeatAnswer& ownBeats, const OffBeatAnswer& ontoBeats, double milliseconds)
{
    constexpr std::size_t listed = 10;
    const Json& headers = headersOf(document);
    const Json& tracks = tracksOf(document);
    const std::vector<bool>& ownTime = ownBeats.outcome.keepsItsTime;
    const auto hasOwnBeat = [&ownTime](std::size_t i) { return i >= ownTime.size() || ownTime[i]; };
    bool tempos = true;
    bool laterInBeat = false;
    bool noneHasABeat = true;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        tempos = tempos && changes[i].tempo > 0;
        laterInBeat = laterInBeat || changes[i].later;
        noneHasABeat = noneHasABeat && !hasOwnBeat(i);
    }
    // Listed as they are heard, bar by bar.
    std::vector<std::size_t> order(changes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&changes](std::size_t a, std::size_t b) { return changes[a].tick < changes[b].tick; });
    QStringList lines;
    for (std::size_t n = 0; n < order.size() && n < listed; ++n) {
        const OffBeatChange& change = changes[order[n]];
        const Json& header = headers.at(static_cast<std::size_t>(change.bar));
        const QString holder = placeInBeats(change.beatStart - integerOr(header, "start", 0), header);
        const Json* name = memberOf(tracks.at(static_cast<std::size_t>(change.track)), "name");
        QString track = QStringLiteral("track %1").arg(change.track + 1);
        if (name != nullptr && name->is_string() && !name->get<std::string>().empty())
            track += QStringLiteral(" (%1)").arg(QString::fromStdString(name->get<std::string>()));
        QString line = QStringLiteral("- %1 at %2, in the beat of %3%4 that starts %5%6")
                           .arg(QString::fromStdString(change.what), barPlace(document, change.bar, change.tick),
                                change.voice > 0 ? QStringLiteral("voice 2 of ") : QString(), track,
                                holder.startsWith(QStringLiteral("beat")) ? QStringLiteral("on ") : QString(), holder);
        if (!noneHasABeat && !hasOwnBeat(order[n]))
            line += QStringLiteral(" (no beat a .gp5 file can write starts there without changing how a note sounds)");
        lines << line;
    }
    if (changes.size() > listed)
        lines << QStringLiteral("- and %1 more").arg(changes.size() - listed);
    const QString what = (tempos ? QStringLiteral("tempo change") : QStringLiteral("mix-table change"))
                         + (changes.size() == 1 ? QString() : QStringLiteral("s"));
    const bool alike = ownBeats.outcome == ontoBeats.outcome
                       && std::abs(ownBeats.milliseconds - ontoBeats.milliseconds) < 0.5;
    const QString outcomes =
        alike ? QStringLiteral("Either way, %1.").arg(outcomeText(document, ownBeats, milliseconds))
              : QStringLiteral("Give Each a Beat: %1.\nMove to Beat Starts: %2.")
                    .arg(outcomeText(document, ownBeats, milliseconds),
                         outcomeText(document, ontoBeats, milliseconds));
    if (noneHasABeat)
        lines << (changes.size() == 1 ? QStringLiteral("No beat a .gp5 file can write starts there without changing "
                                                       "how a note sounds.")
                                      : QStringLiteral("No beat a .gp5 file can write starts at any of them without "
                                                       "changing how a note sounds."));
    return QStringLiteral("This score holds %1 %2 between beats, and a .gp5 file holds a change only where a beat "
                          "starts, one of each kind to a beat:\n%3\n\nGive Each a Beat gives each a beat of its own at "
                          "its time, the beat it falls in cut there into rests or tied notes where they play as it "
                          "does, and moves the others to the last beat start at or before their time; Move to Beat "
                          "Starts moves each to the last beat start at or before its time%4. Where a beat start would "
                          "hold two changes of one kind, it keeps the later, which goes on after it.\n\n%5\n\n"
                          "Cancel does not save.")
        .arg(changes.size())
        .arg(what, lines.join(QLatin1Char('\n')),
             laterInBeat ? QStringLiteral(", a further change inside a beat still getting a beat of its own where "
                                          "one can start there")
                         : QString(),
             outcomes);
}

}
