#include "editing/direction_account.h"

#include "model/bar_list.h"
#include "model/directions.h"
#include "model/spoken_list.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tesk::editing {

namespace {

// Each name once, in the order met.
template <typename Signs>
QStringList namesOf(const Signs& signs)
{
    QStringList names;
    for (const auto& sign : signs)
        if (const QString name = QString::fromStdString(sign.name); !names.contains(name))
            names << name;
    return names;
}

// How fully a list of several signs is named: every name ("Coda, Segno and Fine"), the first and how many more
// ("Coda and 2 more"), or how many ("3 signs"); a single sign is named.
enum class Naming { Every, First, Count };

QString named(const QStringList& names, Naming naming, const QString& things)
{
    if (names.size() == 1 || naming == Naming::Every)
        return spokenList(names);
    if (naming == Naming::First)
        return names.front() + QStringLiteral(" and %1 more").arg(names.size() - 1);
    return QStringLiteral("%1 %2").arg(names.size()).arg(things);
}

QString jumpVerb(qsizetype jumps)
{
    return jumps == 1 ? QStringLiteral("jumps") : QStringLiteral("jump");
}

QString subjectOf(DirectionEdit edit, const QString& sign)
{
    switch (edit) {
    case DirectionEdit::Cut:
        return QStringLiteral("The cut");
    case DirectionEdit::DeleteBar:
        return QStringLiteral("Deleting the bar");
    case DirectionEdit::PlaceSign:
        return QStringLiteral("Placing %1").arg(sign);
    case DirectionEdit::Paste:
        break;
    }
    return QStringLiteral("The paste");
}

// The fewest words: where the music no longer jumps, else what went, else what the paste left out, counted.
QString shortestLine(qsizetype stranded, qsizetype removed, qsizetype leftOut)
{
    if (stranded > 0)
        return stranded == 1 ? QStringLiteral("A jump goes nowhere.") : QStringLiteral("%1 jumps go nowhere.").arg(stranded);
    if (removed > 0)
        return removed == 1 ? QStringLiteral("Took off a sign.") : QStringLiteral("Took off %1 signs.").arg(removed);
    return leftOut == 1 ? QStringLiteral("Left out a pasted sign.")
                        : QStringLiteral("Left out %1 pasted signs.").arg(leftOut);
}

// A sign and its bars as a tool tip keeps them on one line where it wraps.
QString unbroken(QString text)
{
    return text.replace(QLatin1Char(' '), QChar(0x00A0));
}

// Each sign with the bars it stands or stood on: "Coda (bar 1) and Segno (bars 3, 5)".
QString withBars(const std::vector<DirectionOnBar>& signs)
{
    std::vector<std::string> order;
    std::map<std::string, std::set<int>> bars;
    for (const DirectionOnBar& sign : signs) {
        if (bars.count(sign.name) == 0)
            order.push_back(sign.name);
        bars[sign.name].insert(sign.bar);
    }
    QStringList entries;
    for (const std::string& name : order)
        entries << unbroken(QStringLiteral("%1 (%2)").arg(QString::fromStdString(name), barList(bars[name])));
    return spokenList(entries);
}

// Each sign left out with every bar it was left out of and the bar that keeps it: "Da Capo in bar 2 (kept in bar 9)".
QString leftOutWithBars(const std::vector<LeftOutDirection>& leftOut)
{
    std::vector<std::pair<std::string, int>> order;
    std::map<std::string, std::set<int>> bars;
    for (const LeftOutDirection& each : leftOut) {
        if (bars.count(each.name) == 0)
            order.emplace_back(each.name, each.keptAt);
        bars[each.name].insert(each.bar);
    }
    QStringList entries;
    for (const auto& [name, keptAt] : order)
        entries << unbroken(QStringLiteral("%1 in %2").arg(QString::fromStdString(name), barList(bars[name])))
                       + QStringLiteral(" (kept in bar\u00A0%1)").arg(keptAt + 1);
    return spokenList(entries);
}

}

StatusAccount directionAccount(const DirectionChanges& changes, DirectionEdit edit, const QString& sign)
{
    if (changes.empty())
        return {};
    const QStringList removed = namesOf(changes.removed);
    const QStringList stranded = namesOf(changes.stranded);
    const QStringList leftOut = namesOf(changes.leftOut);
    const QString subject = subjectOf(edit, sign);
    // One line at a given fullness, led by the edit or not; the signs left out go unsaid without a naming of their
    // own.
    const auto jumpsNowhere = [&](Naming jumps) {
        return stranded.size() > 1 && jumps == Naming::Count
                   ? QStringLiteral("%1 jumps go nowhere").arg(stranded.size())
                   : QStringLiteral("%1 %2 nowhere").arg(named(stranded, jumps, {}), jumpVerb(stranded.size()));
    };
    const auto line = [&](bool led, Naming gone, Naming jumps, std::optional<Naming> left) {
        QString text;
        if (!stranded.isEmpty())
            text = jumpsNowhere(jumps);
        if (!removed.isEmpty()) {
            const QString took = QStringLiteral("took off %1").arg(named(removed, gone, QStringLiteral("signs")));
            text = text.isEmpty() ? took : took + QStringLiteral(": ") + text;
        }
        if (!leftOut.isEmpty() && left) {
            const QString signs = named(leftOut, *left, QStringLiteral("pasted signs"));
            const bool counted = leftOut.size() > 1 && *left == Naming::Count;
            if (text.isEmpty())
                text = QStringLiteral("left out %1").arg(signs)
                       + (counted ? QStringLiteral(" the score has") : QStringLiteral(", which the score has"));
            else
                text += counted ? QStringLiteral("; %1 left out").arg(signs)
                                : QStringLiteral("; left out %1, which the score has").arg(signs);
        }
        // A line that starts with what it did is led by the edit, or by that verb alone where room is short.
        if (!removed.isEmpty() || stranded.isEmpty())
            text = led ? subject + QLatin1Char(' ') + text : text.front().toUpper() + text.mid(1);
        return text + QLatin1Char('.');
    };
    // From the fullest line to the shortest: where the music no longer jumps comes first, then what went, then what
    // the paste left out, which is all there is to say where nothing went. Every line led by the edit comes first,
    // then the jumps alone, then the counts without the edit, then the fewest words.
    const auto leftOutAt = [&](std::optional<Naming> left) {
        return removed.isEmpty() ? left.value_or(Naming::Count) : left;
    };
    const struct {
        Naming gone, jumps;
        std::optional<Naming> left;
    } fullness[] = {
        {Naming::Every, Naming::Every, Naming::Every},
        {Naming::Every, Naming::Every, Naming::First},
        {Naming::Every, Naming::Every, Naming::Count},
        {Naming::Every, Naming::Every, std::nullopt},
        {Naming::Every, Naming::First, std::nullopt},
        {Naming::First, Naming::First, std::nullopt},
        {Naming::Count, Naming::First, std::nullopt},
        {Naming::Count, Naming::Count, std::nullopt},
    };
    StatusAccount account;
    const auto add = [&account](const QString& text) {
        if (!account.lines.contains(text))
            account.lines << text;
    };
    for (const auto& each : fullness)
        add(line(true, each.gone, each.jumps, leftOutAt(each.left)));
    if (!stranded.isEmpty())
        for (const Naming jumps : {Naming::Every, Naming::First})
            add(jumpsNowhere(jumps) + QLatin1Char('.'));
    add(line(false, Naming::Count, Naming::Count, leftOutAt(std::nullopt)));
    add(shortestLine(stranded.size(), removed.size(), leftOut.size()));

    QStringList told;
    if (!removed.isEmpty())
        told << QStringLiteral("%1 took off %2").arg(subject, withBars(changes.removed))
                    + (stranded.isEmpty() ? QString()
                                          : QStringLiteral(": %1 %2 nowhere")
                                                .arg(withBars(changes.stranded), jumpVerb(stranded.size())))
                    + QLatin1Char('.');
    else if (!stranded.isEmpty())
        told << QStringLiteral("%1 %2 nowhere.").arg(withBars(changes.stranded), jumpVerb(stranded.size()));
    if (!leftOut.isEmpty())
        told << QStringLiteral("A score holds each direction once, so %1 left out %2.")
                    .arg(subject.front().toLower() + subject.mid(1), leftOutWithBars(changes.leftOut));
    account.toolTip = told.join(QLatin1Char('\n'));
    return account;
}

QStringList shortestDirectionLines()
{
    // No edit names more signs than there are.
    const auto most = static_cast<qsizetype>(directions::signs().size());
    return {shortestLine(most, 0, 0), shortestLine(0, most, 0), shortestLine(0, 0, most)};
}

}
