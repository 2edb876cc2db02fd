/*
 * Shows search records in a table without moving them: results_ stays in reply order, and order_
 * holds for each row the index of the record shown there. setResults fills both inside a model
 * reset, data goes from the row through order_ to the record, and sort rearranges order_ alone. A
 * row number must therefore pass through order_ before it can index results_.
 */
#include "online/search_result_model.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

SongsterrResultModel::SongsterrResultModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void SongsterrResultModel::setResults(std::vector<tesk::online::SearchResult> results)
{
    beginResetModel();
    results_ = std::move(results);
    order_.resize(results_.size());
    // Row r shows record r at first, so new results appear by relevance whatever the last sort
    // was.
    std::iota(order_.begin(), order_.end(), 0);
    endResetModel();
}

void SongsterrResultModel::clear()
{
    setResults({});
}

int SongsterrResultModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; a valid parent is a cell, and cells of a table have no
    // children.
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int SongsterrResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant SongsterrResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int record = order_[static_cast<std::size_t>(index.row())];
    const tesk::online::SearchResult& result = results_[static_cast<std::size_t>(record)];
    const bool shown = role == Qt::DisplayRole || role == Qt::EditRole;
    switch (index.column()) {
    case 0:
        // Relevance is the record's index plus one, so it travels with the record: record 4 shows
        // 5 in whatever row it lands.
        if (shown || role == Qt::UserRole)
            return record + 1;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    case 1:
        if (shown)
            return result.title;
        // The browser's download reads the song's id from this column and role.
        if (role == Qt::UserRole)
            return result.songId;
        break;
    case 2:
        if (shown)
            return result.artist;
        break;
    case 3:
        if (shown || role == Qt::UserRole)
            return result.trackCount;
        break;
    default:
        break;
    }
    return {};
}

QVariant SongsterrResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Relevance");
    case 1:
        return QStringLiteral("Song");
    case 2:
        return QStringLiteral("Artist");
    case 3:
        return QStringLiteral("Tracks");
    default:
        return {};
    }
}

void SongsterrResultModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selected and current rows follow their records.
    const QModelIndexList before = persistentIndexList();
    // Noted before order_ changes, since row() of these indexes still refers to the old order.
    std::vector<int> heldRecords;
    heldRecords.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before)
        heldRecords.push_back(order_[static_cast<std::size_t>(index.row())]);

    // Texts compare in the user's locale through sort keys made once a record: a million rows compared
    // through the collator itself take millions of collations.
    std::vector<QCollatorSortKey> keys;
    if (column == 1 || column == 2) {
        const QCollator collator;
        keys.reserve(results_.size());
        for (const tesk::online::SearchResult& result : results_)
            keys.push_back(collator.sortKey(column == 1 ? result.title : result.artist));
    }
    const auto less = [this, &keys](int a, int b) {
        // Keys are made for the two text columns only, so column 3 falls through to the track
        // counts.
        if (!keys.empty())
            return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
        return results_[static_cast<std::size_t>(a)].trackCount < results_[static_cast<std::size_t>(b)].trackCount;
    };
    // Each sort starts from reply order, not from the rows as shown, so records that compare equal
    // end up by relevance.
    std::iota(order_.begin(), order_.end(), 0);
    if (column < 1 || column > 3) {
        // Relevance is the reply's order itself.
        if (order == Qt::DescendingOrder)
            std::reverse(order_.begin(), order_.end());
    } else if (order == Qt::AscendingOrder) {
        std::stable_sort(order_.begin(), order_.end(), less);
    } else {
        // Swapping the arguments instead of reversing an ascending result keeps equal records by
        // relevance: track counts 5, 3, 5 give records 0, 2, 1, where a reversal would give 2, 0,
        // 1.
        std::stable_sort(order_.begin(), order_.end(), [&less](int a, int b) { return less(b, a); });
    }

    // The inverse of order_: from 2, 0, 1 it becomes 1, 2, 0, so the new row of record 2 is read
    // off as 0 without a search.
    std::vector<int> rowOfRecord(order_.size());
    for (std::size_t row = 0; row < order_.size(); ++row)
        rowOfRecord[static_cast<std::size_t>(order_[row])] = static_cast<int>(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOfRecord[static_cast<std::size_t>(heldRecords[static_cast<std::size_t>(i)])],
                           before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
