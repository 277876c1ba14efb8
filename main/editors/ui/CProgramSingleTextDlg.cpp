/*
 * Builds the single-line text panel below the window part and maps its controls to and from a play
 * item. The constructor lays the controls out row by row, threading `row` through each add, and
 * ties most editing controls to `saveOn` or to `save()`, so an edit is written straight into the
 * item. loadItem fills the controls from an item and storeItem writes them back. The two share no
 * state beyond the controls and `m_font`, which is where the font is taken from.
 */
#include "CProgramSingleTextDlg.h"

#include "PanelLists.h"
#include "Prompter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Labels: text file, background colour, background picture, picture mode, effect, speed,
// stay time (tenths of a second), text colour.
enum SingleTextLabel
{
    kSingleTextTextFileLabel = 3010,
    kSingleTextBackColorLabel,
    kSingleTextPictureLabel,
    kSingleTextPictureModeLabel,
    kSingleTextEffectLabel,
    kSingleTextSpeedLabel,
    kSingleTextStayLabel,
    kSingleTextTextColorLabel,
};

} // namespace

CProgramSingleTextDlg::CProgramSingleTextDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    // addWindowPart returns the first free row, and every later control is placed relative to
    // `row`, so inserting a row here shifts everything below it.
    int row = addWindowPart(kWindowIds, 0);
    // One source a row: side by side they are wider than the panel in English.
    QRadioButton* typed = addRadio(IDC_SOURCE_TEXT, row, 0, 4);
    QRadioButton* fromFile = addRadio(IDC_SOURCE_FILE, ++row, 0, 4);
    // Typed text is the source until loadItem checks the radio matching the item's choice.
    typed->setChecked(true);
    saveOn(typed, &QRadioButton::clicked);
    saveOn(fromFile, &QRadioButton::clicked);
    QLineEdit* text = addEdit(IDC_TEXT, ++row, 0, 4);
    saveOn(text, &QLineEdit::textEdited);
    addLabel(kSingleTextTextFileLabel, ++row, 0);
    QLineEdit* textFile = addEdit(IDC_TEXTFILE, row, 1, 2);
    QPushButton* browse = addButton(IDC_TEXTFILE_BROWSE, row, 3);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QPushButton::clicked, this, [this, textFile] {
        FileDialogRequest request;
        // The filter limits the dialog to .txt files.
        request.filter = Prompter::filterFromPairs(QStringLiteral("文本文件 (*.TXT)|*.txt||"));
        const std::optional<QString> chosen = Prompter::instance().openFile(request);
        // A cancelled dialog leaves both the field and the item unchanged; only a chosen file is
        // saved.
        if (!chosen)
            return;
        textFile->setText(*chosen);
        save();
    });
    // addBackground places the colour, transparency, picture and mode rows from these ids and
    // returns the next free row, which the effect row then takes.
    row = addBackground({kSingleTextBackColorLabel, IDC_BACKCOLOR, IDC_TRANSPARENT, kSingleTextPictureLabel,
                         IDC_PICTURE, IDC_PICTURE_BROWSE, kSingleTextPictureModeLabel, IDC_PICTURE_MODE},
                        row + 1);
    addLabel(kSingleTextEffectLabel, row, 0);
    QComboBox* effect = addList(IDC_EFFECT, PanelLists::texts(PanelLists::effectKeys()), row, 1, 2);
    // Widens only the drop-down, to at least 200 pixels, so the effect names fit even when the
    // combo itself is narrow.
    effect->view()->setMinimumWidth(200);
    saveOn(effect, QOverload<int>::of(&QComboBox::activated));
    addSwatch(IDC_EFFECT_COLOR, 0x000000, row, 3, [] {}); // shows black; nothing stores it
    addLabel(kSingleTextSpeedLabel, ++row, 0);
    QLineEdit* speed = addNumber(IDC_SPEED, row, 1);
    // Speed 10 and stay 20 are only the values shown before any item is loaded.
    setNumber(speed, 10);
    saveOn(speed, &QLineEdit::textEdited);
    addLabel(kSingleTextStayLabel, row, 2);
    QLineEdit* stay = addNumber(IDC_STAY, row, 3);
    setNumber(stay, 20);
    saveOn(stay, &QLineEdit::textEdited);
    addLabel(kSingleTextTextColorLabel, ++row, 0);
    addSwatch(IDC_TEXTCOLOR, 0x0000FF, row, 1);
    // The hidden list has no entries, and neither loadItem nor storeItem reads it.
    addList(IDC_UNUSED_LIST, {}, row, 2, 2)->hide();
    addFontControls(IDC_FONT_FACE, IDC_FONT_SIZE, IDC_BOLD, IDC_ITALIC, IDC_UNDERLINE, ++row);
    grid().setRowStretch(row + 1, 1);
    finishInit();
}

void CProgramSingleTextDlg::loadItem(const PLAYITEMINFO& item)
{
    control<QLineEdit>(IDC_TEXT)->setText(item.strText);
    loadBackground(item);
    setColor(IDC_TEXTCOLOR, item.crText);
    setList(control<QComboBox>(IDC_EFFECT), item.nEffect);
    setNumber(control<QLineEdit>(IDC_SPEED), item.nSpeed);
    setNumber(control<QLineEdit>(IDC_STAY), item.nStayTime);
    control<QLineEdit>(IDC_TEXTFILE)->setText(item.strTextFile);
    // Only one radio is checked here; the other, sharing the same parent, is unchecked by Qt's
    // auto-exclusivity.
    control<QRadioButton>(item.bTextFromFile ? IDC_SOURCE_FILE : IDC_SOURCE_TEXT)->setChecked(true);
}

void CProgramSingleTextDlg::storeItem(PLAYITEMINFO& item)
{
    // The item keeps the source as an int, 1 for the file and 0 for typed text.
    item.bTextFromFile = control<QRadioButton>(IDC_SOURCE_FILE)->isChecked() ? 1 : 0;
    item.strText = control<QLineEdit>(IDC_TEXT)->text();
    item.strTextFile = control<QLineEdit>(IDC_TEXTFILE)->text();
    storeBackground(item);
    item.nEffect = control<QComboBox>(IDC_EFFECT)->currentIndex();
    item.nSpeed = number(control<QLineEdit>(IDC_SPEED));
    item.nStayTime = number(control<QLineEdit>(IDC_STAY));
    item.crText = color(IDC_TEXTCOLOR);
    // The font comes from `m_font`, not from reading the face and size controls here.
    item.lfFont = m_font;
}
