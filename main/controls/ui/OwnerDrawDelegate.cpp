/*
 * Hands each item's painting to the stored callback.
 */
#include "OwnerDrawDelegate.h"

#include <QPainter>

#include <utility>

OwnerDrawDelegate::OwnerDrawDelegate(DrawItem draw, QObject* owner)
    : QStyledItemDelegate(owner), m_draw(std::move(draw))
{
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // Saved and restored so the callback's pen, brush or font changes do not carry into the next
    // item.
    painter->save();
    m_draw(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    painter->restore();
}
