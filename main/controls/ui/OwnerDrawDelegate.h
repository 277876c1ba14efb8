#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Paints the items of an owner-drawn combo box's list with the combo box's own item painter
// (painter, item rectangle, row, selected). The combo box owns the delegate (Qt parent) and
// the painter must not outlive it. GUI thread only.
class OwnerDrawDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using DrawItem = std::function<void(QPainter&, const QRect&, int, bool)>;

    OwnerDrawDelegate(DrawItem draw, QObject* owner);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    DrawItem m_draw;
};
