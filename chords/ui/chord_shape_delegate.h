#pragma once
// Paints each voicing of the chord dialog's list as a small diagram, without finger letters or note names.
#include <QStyledItemDelegate>

class ChordShapeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~ChordShapeDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
