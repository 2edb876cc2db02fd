#include "editing/clipboard/pasted_directions.h"

#include "editing/json_read.h"
#include "model/directions.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace tesk::editing {

namespace {

// A target sign sits in "direction", a jump in "fromDirection"; the file keeps each name once whichever holds it.
constexpr const char* signMembers[] = {"direction", "fromDirection"};

std::string signNameIn(const Json& header, const char* member)
{
    const Json* sign = memberOf(header, member);
    if (sign == nullptr || !sign->is_object())
        return {};
    const Json* name = memberOf(*sign, "name");
    return name != nullptr && name->is_string() ? name->get<std::string>() : std::string();
}

}

std::vector<DirectionOnBar> directionsOn(const Json& headers, int first, int last)
{
    std::vector<DirectionOnBar> signs;
    for (int bar = std::max(first, 0); bar <= last && static_cast<std::size_t>(bar) < headers.size(); ++bar)
        for (const char* member : signMembers)
            if (std::string name = signNameIn(headers[static_cast<std::size_t>(bar)], member); !name.empty())
                signs.push_back({bar, std::move(name)});
    return signs;
}

std::vector<LeftOutDirection> keepDirectionsOnce(Json& headers, int first, int last)
{
    // Where the score keeps each sign: the last bar carrying it, as playback and the file read a sign written twice.
    std::map<std::string, int> kept;
    for (std::size_t bar = 0; bar < headers.size(); ++bar) {
        if (static_cast<int>(bar) >= first && static_cast<int>(bar) <= last)
            continue;
        for (const char* member : signMembers)
            if (std::string name = signNameIn(headers[bar], member); !name.empty())
                kept[name] = static_cast<int>(bar);
    }
    std::vector<LeftOutDirection> leftOut;
    for (int bar = first; bar <= last; ++bar) {
        Json& header = headers.at(static_cast<std::size_t>(bar));
        for (const char* member : signMembers) {
            std::string name = signNameIn(header, member);
            if (name.empty())
                continue;
            const auto [keeper, added] = kept.emplace(name, bar);
            if (added)
                continue;
            header[member] = nullptr;
            leftOut.push_back({bar, std::move(name), keeper->second});
        }
    }
    return leftOut;
}

void tellReplacedDirections(const Json& headers, const std::vector<DirectionOnBar>& before, int first, int last,
                            PastedDirections& told)
{
    const std::vector<DirectionOnBar> after = directionsOn(headers, 0, static_cast<int>(headers.size()) - 1);
    std::set<std::string> held;
    for (const DirectionOnBar& sign : after)
        held.insert(sign.name);
    std::set<std::string> heldBefore;
    for (const DirectionOnBar& sign : before) {
        heldBefore.insert(sign.name);
        // A sign the pasted bars bring again stands on one of them now: it moved, and the page shows where.
        if (sign.bar >= first && sign.bar <= last && held.count(sign.name) == 0)
            told.replaced.push_back(sign);
    }
    // A jump that found its sign before the paste finds none now; one that never had a sign is not the paste's doing.
    for (const DirectionOnBar& sign : after) {
        const std::string target(directions::jumpTarget(sign.name));
        if (!target.empty() && held.count(target) == 0 && heldBefore.count(target) != 0)
            told.stranded.push_back(sign);
    }
}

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
    if (names.size() == 1)
        return names.front();
    if (naming == Naming::Every)
        return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
    if (naming == Naming::First)
        return names.front() + QStringLiteral(" and %1 more").arg(names.size() - 1);
    return QStringLiteral("%1 %2").arg(names.size()).arg(things);
}

}

QString pastedDirectionsText(const PastedDirections& directions, const std::function<bool(const QString&)>& fits)
{
    const QStringList replaced = namesOf(directions.replaced);
    const QStringList stranded = namesOf(directions.stranded);
    const QStringList leftOut = namesOf(directions.leftOut);
    if (replaced.isEmpty() && leftOut.isEmpty())
        return {};
    // One account at a given fullness; the signs left out go unsaid without a naming of their own.
    const auto account = [&](Naming gone, Naming jumps, std::optional<Naming> left) {
        QString text;
        if (!replaced.isEmpty()) {
            text = QStringLiteral("The paste took off %1").arg(named(replaced, gone, QStringLiteral("signs")));
            if (stranded.size() > 1 && jumps == Naming::Count)
                text += QStringLiteral(": %1 jumps go nowhere").arg(stranded.size());
            else if (!stranded.isEmpty())
                text += QStringLiteral(": %1 %2 nowhere")
                            .arg(named(stranded, jumps, {}),
                                 stranded.size() == 1 ? QStringLiteral("jumps") : QStringLiteral("jump"));
        }
        if (!leftOut.isEmpty() && left) {
            const QString signs = named(leftOut, *left, QStringLiteral("pasted signs"));
            const bool counted = leftOut.size() > 1 && *left == Naming::Count;
            if (text.isEmpty())
                text = QStringLiteral("The paste left out %1").arg(signs)
                       + (counted ? QStringLiteral(" the score has") : QStringLiteral(", which the score has"));
            else
                text += counted ? QStringLiteral("; %1 left out").arg(signs)
                                : QStringLiteral("; left out %1, which the score has").arg(signs);
        }
        return text + QLatin1Char('.');
    };
    // The fullest account the bar shows whole: where the music no longer jumps comes first, then what went, then what
    // the paste left out, which is all there is to say where nothing went.
    const auto leftOutAt = [&](std::optional<Naming> left) {
        return replaced.isEmpty() ? left.value_or(Naming::Count) : left;
    };
    const struct {
        Naming gone, jumps;
        std::optional<Naming> left;
    } tries[] = {
        {Naming::Every, Naming::Every, Naming::Every},
        {Naming::Every, Naming::Every, Naming::First},
        {Naming::Every, Naming::Every, Naming::Count},
        {Naming::Every, Naming::Every, std::nullopt},
        {Naming::Every, Naming::First, std::nullopt},
        {Naming::First, Naming::First, std::nullopt},
        {Naming::Count, Naming::First, std::nullopt},
    };
    for (const auto& each : tries)
        if (QString text = account(each.gone, each.jumps, leftOutAt(each.left)); fits(text))
            return text;
    return account(Naming::Count, Naming::Count, leftOutAt(std::nullopt));
}

}
