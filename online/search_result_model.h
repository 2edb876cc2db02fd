#pragma once
// The rows of the tab browser's results: relevance, song (its id in Qt::UserRole), artist and track count, one
// row a found record, sortable by each column. A model over the records themselves, so that a reply of a
// million records lists without an item or a stored value per row.
#include <QAbstractTableModel>

#include <vector>

#include "online/songsterr_search.h"

class SongsterrResultModel : public QAbstractTableModel {
public:
    explicit SongsterrResultModel(QObject* parent = nullptr);

    // The records in reply order, numbered 1, 2, … by relevance and shown in that order.
    void setResults(std::vector<tesk::online::SearchResult> results);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Song and artist in the user's locale, relevance and track count as numbers; rows that compare equal keep
    // their order.
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<tesk::online::SearchResult> results_;
    // The record shown in each row.
    std::vector<int> order_;
};
