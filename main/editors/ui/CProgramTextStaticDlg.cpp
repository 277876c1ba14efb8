#include "CProgramTextStaticDlg.h"

#include "PanelLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

// Labels: text, background colour, background picture, picture mode, text colour,
// alignment, line spacing.
enum StaticTextLabel
{
    kStaticTextTextLabel = 3010,
    kStaticTextBackLabel,
    kStaticTextPictureLabel,
    kStaticTextPictureModeLabel,
    kStaticTextTextColorLabel,
    kStaticTextAlignmentLabel,
    kStaticTextSpacingLabel,
};

constexpr int kDefaultSpacing = 10;

} // namespace

CProgramTextStaticDlg::CProgramTextStaticDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    int row = addWindowPart(kWindowIds, 0);
    addLabel(kStaticTextTextLabel, row, 0);
    // A multi-line edit that takes Enter itself: Enter starts a new line, never closes the panel.
    auto* text = new QPlainTextEdit(this);
    adopt(text, IDC_TEXT);
    text->setMinimumHeight(60);
    grid().addWidget(text, ++row, 0, 1, 4);
    saveOn(text, &QPlainTextEdit::textChanged);
    row = addBackground({kStaticTextBackLabel, IDC_BACKCOLOR, IDC_TRANSPARENT, kStaticTextPictureLabel,
                         IDC_PICTURE, IDC_PICTURE_BROWSE, kStaticTextPictureModeLabel, IDC_PICTURE_MODE},
                        row + 1);
    addLabel(kStaticTextTextColorLabel, row, 0);
    addSwatch(IDC_TEXTCOLOR, 0xFFFFFF, row, 1);
    addSwatch(IDC_UNUSED_COLOR, 0x000000, row, 2, [] {}); // painted black; nothing stores it
    addFontControls(IDC_FONT_FACE, IDC_FONT_SIZE, IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, ++row);
    // Alignment, effect and line spacing are shown but a static text window stores none of them.
    addLabel(kStaticTextAlignmentLabel, ++row, 0);
    addList(IDC_ALIGNMENT, PanelLists::texts(PanelLists::pictureModeKeys()), row, 1);
    addList(IDC_UNUSED_EFFECT, {}, row, 2, 2);
    addLabel(kStaticTextSpacingLabel, ++row, 0);
    setNumber(addNumber(IDC_SPACING, row, 1), kDefaultSpacing);
    auto* bar = new QScrollBar(Qt::Horizontal, this);
    adopt(bar, IDC_SPACING_BAR);
    grid().addWidget(bar, row, 2, 1, 2);
    grid().setRowStretch(row + 1, 1);
    finishInit();
}

void CProgramTextStaticDlg::loadItem(const PLAYITEMINFO& item)
{
    control<QPlainTextEdit>(IDC_TEXT)->setPlainText(item.strText);
    loadBackground(item);
    setColor(IDC_TEXTCOLOR, item.crText);
}

void CProgramTextStaticDlg::storeItem(PLAYITEMINFO& item)
{
    item.strText = control<QPlainTextEdit>(IDC_TEXT)->toPlainText();
    storeBackground(item);
    item.crText = color(IDC_TEXTCOLOR);
    item.lfFont = m_font;
    item.nSpeed = 100;
}
