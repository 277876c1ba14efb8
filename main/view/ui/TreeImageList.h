#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <vector>

// The program tree's image list (bitmap 136 of the program's resources): the images cut
// 16 pixels wide from the bitmap, white being the mask colour; one image a level of the
// tree, a page first, then a window. As the tree's item delegate it shows every item with
// the image of its level. GUI thread only.
class TreeImageList final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kImageWidth = 16;
    enum Image
    {
        PageImage = 0,
        WindowImage = 1,
    };

    explicit TreeImageList(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_images.size()); }
    // Null for an index the list does not hold.
    QPixmap image(int index) const;
    // The image shown beside `item`: that of its level (a root item is a page).
    QPixmap itemImage(const QModelIndex& item) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::vector<QPixmap> m_images;
};
