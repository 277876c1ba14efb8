/*
 * Lists installed font families, keeps one FontStruct per family in a map, and draws every entry
 * itself through an owner-draw delegate: the TrueType mark, then the name in its own face. The
 * constructor installs the delegate before FillFontList, so DrawItem draws the rows from the first
 * fill. paintEvent reuses DrawItem for the closed combo's field, so the current face looks like
 * its list entry. FindFace maps stored face names to rows, falling back on the face-name table
 * when no family has that name.
 */
#include "CFontComboBox.h"

#include "ControlIcons.h"
#include "FontFaceTable.h"
#include "OwnerDrawDelegate.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

constexpr int kFaceNameOffset = 17;
constexpr int kNamePixelHeight = 18;

} // namespace

CFontComboBox::CFontComboBox(QWidget* parent)
    : QComboBox(parent), m_trueTypeMark(ControlIcons::trueTypeMark())
{
    setItemDelegate(new OwnerDrawDelegate([this](QPainter& painter, const QRect& rect, int row,
                                                 bool selected) { DrawItem(painter, rect, row, selected); },
                                          this));
    FillFontList();
}

void CFontComboBox::FillFontList()
{
    // Collects the names already shown, so a second fill adds only families not yet listed.
    QStringList listed;
    for (int i = 0; i < count(); ++i)
        listed.append(itemText(i));
    for (const QString& family : FontFamilyList::namesToAdd(QFontDatabase().families(), listed)) {
        // A record already in the map is kept; only families without one get a new record.
        if (m_fonts.find(family) == m_fonts.end())
            m_fonts.emplace(family, FontFamilyList::fontStructFor(family));
        addItem(family);
    }
}

const FontStruct* CFontComboBox::fontStruct(const QString& family) const
{
    const auto it = m_fonts.find(family);
    return it == m_fonts.end() ? nullptr : &it->second;
}

int CFontComboBox::FindFace(const QString& face) const
{
    // Qt::MatchFixedString compares without regard to case, so "arial" finds "Arial". An empty
    // face returns this result at once, with no table lookup.
    const int exact = findText(face, Qt::MatchFixedString);
    if (exact >= 0 || face.isEmpty())
        return exact;
    // Tries each family the table gives for the face under the GB2312 character set, in order; the
    // first one that is listed wins.
    for (const QString& family : FontFaceTable::familiesFor(face, LogFont::kGb2312CharSet)) {
        const int item = findText(family, Qt::MatchFixedString);
        if (item >= 0)
            return item;
    }
    return -1;
}

void CFontComboBox::DrawItem(QPainter& painter, const QRect& rect, int item, bool selected) const
{
    QColor ground = palette().color(QPalette::Base);
    QColor textColour = palette().color(QPalette::Text);
    // Selected rows take the palette's highlight colours; other rows take the base and text
    // colours.
    if (selected) {
        ground = palette().color(QPalette::Highlight);
        textColour = palette().color(QPalette::HighlightedText);
    }
    painter.fillRect(rect, ground);
    const QString name = itemText(item);
    const FontStruct* font = fontStruct(name);
    // A family with no record, or one that is not TrueType, gets no mark, but its name is still
    // drawn 17 pixels in, so all names line up.
    if (font && (font->fontType & FontStruct::kTrueType) != 0)
        painter.drawImage(rect.topLeft(), m_trueTypeMark);
    // The face name is cut to LF_FACESIZE characters before the font is built; the full name is
    // still what gets drawn.
    QFont face(name.left(LF_FACESIZE));
    face.setPixelSize(kNamePixelHeight);
    painter.setFont(face);
    painter.setPen(textColour);
    painter.drawText(rect.adjusted(kFaceNameOffset, 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
}

void CFontComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With the text cleared, the style draws only the frame and the arrow; DrawItem then paints
    // the name into the edit field.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Draws the current item unselected, with the same mark and face as its row in the list.
    DrawItem(painter, field, currentIndex(), false);
}
