/*
 * Cuts the program tree's strip image into 16-pixel-wide pictures with white made transparent. As
 * the tree's delegate, it then sets the picture for each item's level as that item's icon.
 */
#include "TreeImageList.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>

// A static library's resources are registered by name before their first use.
static void registerResources()
{
    // Q_INIT_RESOURCE has to be called outside any namespace, which is why it sits in a plain
    // file-level function.
    Q_INIT_RESOURCE(Corvane);
}

TreeImageList::TreeImageList(QObject* parent) : QStyledItemDelegate(parent)
{
    registerResources();
    const QImage strip(QStringLiteral(":/corvane/TreeItems.xpm"));
    // Only whole slices are kept. A strip 40 pixels wide gives images at x 0 and 16, and its last
    // 8 columns are dropped. A strip that fails to load has width 0 and gives no images.
    for (int x = 0; x + kImageWidth <= strip.width(); x += kImageWidth) {
        QPixmap image = QPixmap::fromImage(strip.copy(x, 0, kImageWidth, strip.height()));
        image.setMask(image.createMaskFromColor(Qt::white));
        m_images.push_back(image);
    }
}

QPixmap TreeImageList::image(int index) const
{
    return index >= 0 && index < count() ? m_images[static_cast<std::size_t>(index)] : QPixmap();
}

QPixmap TreeImageList::itemImage(const QModelIndex& item) const
{
    if (!item.isValid())
        return QPixmap();
    // An item with a valid parent takes the window image, and a root item takes the page image.
    // Items nested deeper also take the window image.
    return image(item.parent().isValid() ? WindowImage : PageImage);
}

void TreeImageList::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QPixmap picture = itemImage(index);
    // With no image (an invalid index, or a list too short), the default option is left as it is.
    if (picture.isNull())
        return;
    // A selected item keeps its picture, as the tree control shows it.
    QIcon icon(picture);
    icon.addPixmap(picture, QIcon::Selected);
    option->icon = icon;
    option->decorationSize = picture.size();
    option->features |= QStyleOptionViewItem::HasDecoration;
}
