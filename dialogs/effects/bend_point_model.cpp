/*
 * Holds bend points as JSON objects behind a three-column table. Points enter through held, by
 * setPoints or append, which gives each one an integer position and value in range and a boolean
 * vibrato; data and points read those members without checking and depend on that. Rows keep the
 * order in which they came, and only points() sorts.
 */
#include "dialogs/effects/bend_point_model.h"

#include "dialogs/effects/bend_curve_preview.h"

#include <algorithm>

BendPointModel::BendPointModel(bool tremoloBar, QObject* parent)
    : QAbstractTableModel(parent), tremoloBar_(tremoloBar)
{
}

int BendPointModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : static_cast<int>(points_.size());
}

int BendPointModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant BendPointModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const tesk::Json& point = points_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole && index.column() == 0)
        return point["position"].get<int>();
    // Quarter tones become whole steps for display: 6 shows as 1.5.
    if (role == Qt::DisplayRole && index.column() == 1)
        return point["value"].get<int>() * 0.25;
    if (role == Qt::CheckStateRole && index.column() == 2)
        return point["vibrato"].get<bool>() ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant BendPointModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Position");
    case 1:
        return QStringLiteral("Steps");
    case 2:
        return QStringLiteral("Vibrato");
    default:
        return {};
    }
}

tesk::Json BendPointModel::held(const tesk::Json& point) const
{
    // Other members of a stored object survive; anything that is not an object becomes a fresh
    // point at position 0 and value 0 without vibrato. In a bend, position 15 and value -3 become
    // 12 and 0.
    tesk::Json kept = point.is_object() ? point : tesk::Json{{"$type", "BendPoint"}};
    const int lowest = tremoloBar_ ? -24 : 0;
    const int highest = tremoloBar_ ? 24 : 12;
    kept["position"] = std::clamp(tesk::effects::bendPointMember(point, "position"), 0, 12);
    kept["value"] = std::clamp(tesk::effects::bendPointMember(point, "value"), lowest, highest);
    const auto vibrato = point.is_object() ? point.find("vibrato") : point.end();
    kept["vibrato"] = point.is_object() && vibrato != point.end() && vibrato->is_boolean() && vibrato->get<bool>();
    return kept;
}

void BendPointModel::setPoints(const tesk::Json& points)
{
    beginResetModel();
    points_.clear();
    if (points.is_array()) {
        points_.reserve(points.size());
        for (const tesk::Json& point : points)
            points_.push_back(held(point));
    }
    endResetModel();
}

void BendPointModel::append(const tesk::Json& point)
{
    const int row = rowCount();
    beginInsertRows({}, row, row);
    points_.push_back(held(point));
    endInsertRows();
}

void BendPointModel::removePoint(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    points_.erase(points_.begin() + row);
    endRemoveRows();
}

tesk::Json BendPointModel::points() const
{
    // Sorting pointers avoids moving whole JSON objects about, and they stay valid since points_
    // does not change here.
    std::vector<const tesk::Json*> order;
    order.reserve(points_.size());
    for (const tesk::Json& point : points_)
        order.push_back(&point);
    // The sort has to be stable so that points sharing a position, such as a jump from 0 to 4 at
    // 6, keep their order.
    std::stable_sort(order.begin(), order.end(), [](const tesk::Json* a, const tesk::Json* b) {
        return (*a)["position"].get<int>() < (*b)["position"].get<int>();
    });
    tesk::Json sorted = tesk::Json::array();
    for (const tesk::Json* point : order)
        sorted.push_back(*point);
    return sorted;
}
