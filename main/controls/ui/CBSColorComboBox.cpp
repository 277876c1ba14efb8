/*
 * A QComboBox that paints both its popup rows and its closed field itself. A delegate forwards
 * each popup row to DrawItem, and paintEvent draws the bare frame and then calls DrawItem into the
 * edit field. Row i is drawn from m_vecColorSets[i], but items and sets are added through separate
 * paths: the library loader adds sets only, AddColorSet adds items only, and only
 * AddDefaultColorSet adds both. m_vecColors holds the colours of the last set added as an item.
 */
#include "CBSColorComboBox.h"

#include "ColorStrip.h"
#include "ControlsLog.h"
#include "LanguageCatalog.h"
#include "OwnerDrawDelegate.h"
#include "Prompter.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

// The item name begins this many pixels from the item's left edge, leaving room for the strip.
constexpr int kColourNameOffset = 69;

} // namespace

CBSColorComboBox::CBSColorComboBox(QWidget* parent) : QComboBox(parent)
{
    // The combo box becomes the delegate's parent, so the delegate lives exactly as long as the
    // combo box.
    setItemDelegate(new OwnerDrawDelegate([this](QPainter& painter, const QRect& rect, int row,
                                                 bool selected) { DrawItem(painter, rect, row, selected); },
                                          this));
}

int CBSColorComboBox::AddColorSet(const COLORSET& set)
{
    // The working colours are replaced, not extended, and m_vecColorSets is left untouched.
    m_vecColors = set.vecColors;
    addItem(set.strName);
    return count() - 1;
}

void CBSColorComboBox::AddDefaultColorSet()
{
    // The built-in set takes its name from the language catalogue.
    const COLORSET set = defaultColorSet(GetLanguageString(QStringLiteral("IS_COLOR1")));
    m_vecColors = set.vecColors;
    addItem(set.strName);
    // Because the set and its item are appended together, they stay aligned if they were aligned
    // before.
    m_vecColorSets.push_back(set);
    // Item 0 is selected even when the new item landed at another index.
    setCurrentIndex(0);
}

ColorLibraryFile::Status CBSColorComboBox::LoadColorLibrary(const QString& path)
{
    // The read finishes before anything here changes; only a Loaded result touches the set list.
    ColorLibraryFile::ReadResult result = ColorLibraryFile::read(path);
    switch (result.status) {
    case ColorLibraryFile::Status::Loaded:
        // The sets go after any that already exist, so the rows of earlier items keep their sets.
        m_vecColorSets.insert(m_vecColorSets.end(), result.sets.begin(), result.sets.end());
        break;
    case ColorLibraryFile::Status::Damaged:
        // A damaged file is logged and reported through a warning box with one OK button, and
        // nothing is appended.
        qCWarning(lcColorLibrary) << "colour library" << path << "not read:" << result.error;
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_COLORLIBRARYDAMAGED")), QString(),
                                     MessageButtons::Ok, MessageIcon::Warning);
        break;
    case ColorLibraryFile::Status::Missing:
    case ColorLibraryFile::Status::Empty:
        break;
    }
    // The status is handed back so the caller can decide whether to offer the built-in set.
    return result.status;
}

QString CBSColorComboBox::GetSelectedText()
{
    // currentIndex is -1 when nothing is selected, and the stored text is then empty.
    m_strSelectedText = currentIndex() >= 0 ? currentText() : QString();
    return m_strSelectedText;
}

int CBSColorComboBox::UpdateAfterRemoval(const QString&)
{
    // The name is ignored.
    return 0;
}

void CBSColorComboBox::DrawItem(QPainter& painter, const QRect& rect, int item, bool focus) const
{
    // Colours come from the widget's palette, so the popup rows and the closed field match.
    QColor ground = palette().color(QPalette::Base);
    QColor textColour = palette().color(QPalette::Text);
    // A focused item is drawn on the highlight colour, with the focus frame on top.
    if (focus)
        ground = palette().color(QPalette::Highlight);
    if (!isEnabled())
        textColour = palette().color(QPalette::Disabled, QPalette::Text);
    // The ground is filled first, so the strip and the text are painted over it.
    painter.fillRect(rect, ground);
    if (focus) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect;
        option.backgroundColor = ground;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

    // Items and sets stay in step only by the callers' discipline: an item without its set
    // shows no strip.
    if (item >= 0 && std::size_t(item) < m_vecColorSets.size()) {
        // Each of the strip's columns may be empty; an empty column keeps the ground colour.
        const ColorStrip::Columns columns = ColorStrip::columns(m_vecColorSets[std::size_t(item)]);
        // The strip is inset 2 pixels at the top and bottom: a 20-pixel row gets a 16-pixel strip
        // starting at top + 2.
        const int top = rect.top() + 2;
        const int height = rect.height() - 4;
        // A rect 4 pixels tall or less gives a height of 0 or less, so no strip is drawn.
        for (int x = 0; x < ColorStrip::kWidth && height > 0; ++x)
            if (columns[std::size_t(x)])
                painter.fillRect(rect.left() + x, top, 1, height,
                                 QColor::fromRgb(pixelFromColourRef(*columns[std::size_t(x)])));
    }

    painter.setPen(textColour);
    painter.setFont(font());
    // The name is drawn left-aligned and vertically centred in the rest of the row, on a single
    // line.
    painter.drawText(rect.adjusted(kColourNameOffset, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(item));
}

void CBSColorComboBox::paintEvent(QPaintEvent*)
{
    // QStylePainter lets the style draw the combo box frame and arrow natively.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With the text and icon cleared, the style draws no label of its own, so only DrawItem's
    // output shows in the field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // An index of -1 draws the ground without a strip; focus on the widget paints the field
    // highlighted.
    DrawItem(painter, field, currentIndex(), hasFocus());
}
