#pragma once
// The points of a bend or tremolo-bar curve as the bend dialog edits them, in the order they were made, each
// held to the dialog's ranges (position 0..12; a bend 0..12 quarter tones, a tremolo bar -24..24). A table
// model, so that a view of thousands of points costs no widget per point and every change is one signal.
#include "model/json.h"

#include <QAbstractTableModel>

#include <vector>

class BendPointModel : public QAbstractTableModel {
public:
    BendPointModel(bool tremoloBar, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Position, value in steps and the vibrato's check state.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Replaces every point; members of a point the model does not show stay.
    void setPoints(const tesk::Json& points);
    void append(const tesk::Json& point);
    void removePoint(int row);
    // The points sorted by position, points of equal position in model order.
    tesk::Json points() const;

private:
    tesk::Json held(const tesk::Json& point) const;

    const bool tremoloBar_;
    std::vector<tesk::Json> points_;
};
