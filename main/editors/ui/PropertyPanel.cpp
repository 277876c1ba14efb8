/*
 * Builds property panels from controls registered by id in m_controls and placed through a
 * PanelGrid, then keeps them in step with the edited program. SyncWindowData is the one path
 * between the program's window and item records and the controls: it loads them with m_loading
 * set, or reads them back and stores them. Each handler ends in save(), which syncs the selected
 * page and window. Swatch colours live in m_colors and the font in m_font, beside the controls. A
 * panel calls the builders first and finishInit() last.
 */
#include "PropertyPanel.h"

#include "CButtonST.h"
#include "CFontComboBox.h"
#include "ColorChoice.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "PanelGrid.h"
#include "PanelLists.h"
#include "PanelPreview.h"
#include "PanelView.h"
#include "Prompter.h"
#include "StrictIntValidator.h"
#include "TextFit.h"

#include <QListWidget>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBoldIcon = 265;
constexpr int kItalicIcon = 266;
constexpr int kUnderlineIcon = 267;
constexpr int kWindowLabels = 3001; // name, X, Y, W, H, border: 3001..3006

} // namespace

PropertyPanel::PropertyPanel(int dialogId, PanelContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_dialogId(dialogId), m_grid(std::make_unique<PanelGrid>(this))
{
    // The font starts as the literal face at 12 points for 96 dpi, normal weight; loading an item
    // replaces it with the item's font.
    m_font.setFace(QStringLiteral("宋体"));
    m_font.lfHeight = PanelLists::fontHeight(12, 96);
    m_font.lfWeight = 400;
}

PropertyPanel::~PropertyPanel() = default;

QGridLayout& PropertyPanel::grid()
{
    return m_grid->layout();
}

// ---- builders ----

void PropertyPanel::registerControl(QWidget* control, int id, bool needsText)
{
    // The object name is the id in decimal, e.g. 1326 becomes "1326"; registering an id again
    // replaces its map entry.
    control->setObjectName(QString::number(id));
    setControlId(control, id);
    if (needsText)
        control->setProperty("needsText", true);
    m_controls[id] = control;
}

namespace {

// Returns the control so that a builder can create, register, place and return it in one
// expression.
template <typename T> T* placed(T* control, int row, int column, int span, PanelGrid& grid)
{
    grid.place(control, row, column, span);
    return control;
}

} // namespace

QLabel* PropertyPanel::addLabel(int id, int row, int column, int span)
{
    return placed(adopt(new QLabel(this), id, true), row, column, span, *m_grid);
}

QLineEdit* PropertyPanel::addEdit(int id, int row, int column, int span)
{
    return placed(adopt(new QLineEdit(this), id), row, column, span, *m_grid);
}

QLineEdit* PropertyPanel::addNumber(int id, int row, int column, int span)
{
    QLineEdit* edit = addEdit(id, row, column, span);
    // The wide range only holds until boundRectFields narrows it; "0" is the start text, inside
    // every range set later.
    edit->setValidator(new StrictIntValidator(-99999999, 99999999, edit));
    edit->setText(QStringLiteral("0"));
    return edit;
}

QComboBox* PropertyPanel::addList(int id, const QStringList& entries, int row, int column, int span)
{
    auto* list = placed(adopt(new QComboBox(this), id), row, column, span, *m_grid);
    list->addItems(entries);
    return list;
}

QCheckBox* PropertyPanel::addCheck(int id, int row, int column, int span)
{
    return placed(adopt(new QCheckBox(this), id, true), row, column, span, *m_grid);
}

QRadioButton* PropertyPanel::addRadio(int id, int row, int column, int span)
{
    return placed(adopt(new QRadioButton(this), id, true), row, column, span, *m_grid);
}

QPushButton* PropertyPanel::addButton(int id, int row, int column, int span)
{
    return placed(adopt(new QPushButton(this), id, true), row, column, span, *m_grid);
}

CButtonST* PropertyPanel::addSwatch(int id, COLORREF initial, int row, int column,
                                    std::function<void()> chosen)
{
    auto* swatch = placed(adopt(new CButtonST(this), id), row, column, 1, *m_grid);
    swatch->setMinimumSize(24, 20);
    setColor(id, initial);
    // A cancelled colour dialog changes nothing and saves nothing; a given `chosen` callback runs
    // in place of save().
    connect(swatch, &QPushButton::clicked, this, [this, id, chosen] {
        const std::optional<COLORREF> colour = ColorChoice::ask(color(id));
        if (!colour)
            return;
        setColor(id, *colour);
        if (chosen)
            chosen();
        else
            save();
    });
    return swatch;
}

// Fills rows row..row+3: the name across columns 1-3; X and Y, then W and H, as label/field pairs;
// then border style, border colour and lock. It returns the next free row.
int PropertyPanel::addWindowPart(const WindowIds& ids, int row)
{
    m_ids = ids;
    m_hasWindowPart = true;
    addLabel(kWindowLabels, row, 0);
    QLineEdit* name = addEdit(ids.name, row, 1, 3);
    connect(name, &QLineEdit::textEdited, this, [this] { onNameChanged(); });
    const int positions[4] = {ids.x, ids.y, ids.w, ids.h};
    for (int i = 0; i < 4; ++i) {
        // For i = 0..3: i / 2 picks the row (row+1, row+1, row+2, row+2) and (i % 2) * 2 picks
        // column 0 or 2, with the field one column to the right.
        addLabel(kWindowLabels + 1 + i, row + 1 + i / 2, (i % 2) * 2);
        QLineEdit* edit = addNumber(positions[i], row + 1 + i / 2, (i % 2) * 2 + 1);
        connect(edit, &QLineEdit::textEdited, this, [this] { onPositionChanged(); });
    }
    addLabel(kWindowLabels + 5, row + 3, 0);
    QComboBox* border = addList(ids.border, PanelLists::texts(PanelLists::borderStyleKeys()), row + 3, 1);
    border->setCurrentIndex(PanelLists::kBorderSingleLine);
    connect(border, QOverload<int>::of(&QComboBox::activated), this, [this] { onBorderChanged(); });
    // Saves the colour first, then pushes it to the view's tracker and output.
    addSwatch(ids.borderColor, 0xFF0000, row + 3, 2, [this] {
        save();
        ApplyBorderColor();
    });
    QCheckBox* lock = addCheck(ids.lock, row + 3, 3);
    connect(lock, &QCheckBox::clicked, this, [this] { onLockChanged(); });
    return row + 4;
}

QLineEdit* PropertyPanel::addPicturePath(int labelId, int editId, int buttonId, int row)
{
    addLabel(labelId, row, 0);
    QLineEdit* path = addEdit(editId, row, 1, 2);
    QPushButton* browse = addButton(buttonId, row, 3);
    browse->setText(QStringLiteral("..."));
    // An empty result, as when the dialog is cancelled, leaves the path and the program unchanged.
    connect(browse, &QPushButton::clicked, this, [this, path] {
        const QString chosen = askPicture();
        if (chosen.isEmpty())
            return;
        path->setText(chosen);
        save();
    });
    return path;
}

// Uses rows row..row+2: colour and transparency, picture path, picture mode. It returns row + 3.
int PropertyPanel::addBackground(const BackgroundIds& ids, int row)
{
    m_background = ids;
    addLabel(ids.colorLabel, row, 0);
    addSwatch(ids.color, 0x000000, row, 1);
    saveOn(addCheck(ids.transparent, row, 2, 2), &QCheckBox::clicked);
    addPicturePath(ids.pictureLabel, ids.picture, ids.browse, ++row);
    addLabel(ids.modeLabel, ++row, 0);
    saveOn(addList(ids.mode, PanelLists::texts(PanelLists::pictureModeKeys()), row, 1, 3),
           QOverload<int>::of(&QComboBox::activated));
    return row + 1;
}

void PropertyPanel::loadBackground(const PLAYITEMINFO& item)
{
    setColor(m_background.color, item.crBack);
    control<QCheckBox>(m_background.transparent)->setChecked(item.bTransparent != 0);
    control<QLineEdit>(m_background.picture)->setText(item.strBackPicture);
    // A mode outside the list clears the selection (see setList).
    setList(control<QComboBox>(m_background.mode), item.nPictureMode);
}

void PropertyPanel::storeBackground(PLAYITEMINFO& item) const
{
    item.crBack = color(m_background.color);
    item.bTransparent = control<QCheckBox>(m_background.transparent)->isChecked() ? 1 : 0;
    item.strBackPicture = control<QLineEdit>(m_background.picture)->text();
    // A cleared list stores -1.
    item.nPictureMode = control<QComboBox>(m_background.mode)->currentIndex();
}

void PropertyPanel::addFontControls(int face, int size, int bold, int italic, int underline, int row)
{
    // The face over the whole width, the size and the toggles under it: in one row of the
    // columns they would make the panel wider than its place.
    auto* lines = new QVBoxLayout;
    auto* faces = adopt(new CFontComboBox(this), face);
    TextFit::narrowList(faces);
    lines->addWidget(faces);
    faces->setMaxVisibleItems(12);
    faces->view()->setMinimumWidth(150);
    // Falls back to the first face when the literal face is not in the list.
    const int songTi = faces->FindFace(QStringLiteral("宋体"));
    faces->setCurrentIndex(songTi >= 0 ? songTi : 0);
    connect(faces, QOverload<int>::of(&QComboBox::activated), this, [this, faces] {
        // An empty face text changes neither the font nor the program.
        if (faces->currentText().isEmpty())
            return;
        m_font.setFace(faces->currentText());
        save();
    });
    QStringList sizes;
    for (int points : PanelLists::fontSizes())
        sizes << QString::number(points);
    auto* sizeList = adopt(new QComboBox(this), size);
    sizeList->addItems(sizes);
    TextFit::narrowList(sizeList);
    // Editable, so typed sizes arrive through currentTextChanged; onFontSize drops the ones that
    // are not whole numbers in range.
    sizeList->setEditable(true);
    sizeList->setCurrentIndex(PanelLists::kDefaultFontSizeIndex);
    connect(sizeList, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { onFontSize(text); });
    m_boldId = bold;
    m_italicId = italic;
    m_underlineId = underline;
    auto* toggles = new QHBoxLayout;
    toggles->addWidget(sizeList, 1);
    const int icons[3] = {kBoldIcon, kItalicIcon, kUnderlineIcon};
    const int ids[3] = {bold, italic, underline};
    for (int i = 0; i < 3; ++i) {
        auto* toggle = adopt(new CButtonST(this), ids[i]);
        toggle->SetCheckBoxMode(true);
        toggle->SetIcon(icons[i]);
        toggle->SetFaceColor(CButtonST::kToolFace);
        toggle->setFixedSize(24, 22);
        connect(toggle, &QPushButton::clicked, this, [this] { onFontStyle(); });
        toggles->addWidget(toggle);
    }
    lines->addLayout(toggles);
    m_grid->place(lines, row, 0, 4);
}

// Runs after the builders: the dialog's texts must be set before the buttons and labels are
// narrowed to them.
void PropertyPanel::finishInit()
{
    LocalizeDialog(this, m_dialogId);
    m_grid->fitTexts();
}

// ---- state ----

COLORREF PropertyPanel::color(int swatchId) const
{
    const auto found = m_colors.find(swatchId);
    // A swatch that was never set reads as 0.
    return found == m_colors.end() ? 0 : found->second;
}

void PropertyPanel::setColor(int swatchId, COLORREF colour)
{
    // The colour is kept even when no swatch has that id, so color() still returns it.
    m_colors[swatchId] = colour;
    if (auto* swatch = control<CButtonST>(swatchId))
        swatch->SetFaceColor(colour);
}

int PropertyPanel::selectedPage() const
{
    return m_context.view.selectedPage();
}

int PropertyPanel::selectedWindow() const
{
    return m_context.view.selectedWindow();
}

int PropertyPanel::number(const QLineEdit* edit)
{
    // A missing edit, or text that is not a number, gives 0.
    return edit ? edit->text().toInt() : 0;
}

void PropertyPanel::setNumber(QLineEdit* edit, int value)
{
    if (edit)
        edit->setText(QString::number(value));
}

void PropertyPanel::setNumberRange(QLineEdit* edit, int bottom, int top)
{
    // Only edits made by addNumber carry a StrictIntValidator child; other edits keep their input
    // unchecked.
    if (auto* validator = edit ? edit->findChild<StrictIntValidator*>() : nullptr)
        validator->setRange(bottom, top);
}

// With S the largest side, last = 1920, x = 100 and w = 800, X may run from -S to 1120 and W from
// 0 to 1820, so x + w never passes the last edge.
void PropertyPanel::boundRectFields(int x, int y, int w, int h, const QPoint& lastEdge)
{
    // As a program file bounds a rectangle: each edge, and the width and height, within the
    // largest output's side of 0 (a screen left of or above the first one lies below 0).
    const auto bound = [this](int originId, int lengthId, int last) {
        const int side = ProgramFileLimits::MaxOutputSide;
        last = std::clamp(last, 0, side);
        QLineEdit* origin = control<QLineEdit>(originId);
        QLineEdit* length = control<QLineEdit>(lengthId);
        const int at = std::clamp(number(origin), -side, side);
        // Both ranges hold 0, as the edits' validators need.
        setNumberRange(origin, -side, std::max(0, last - std::clamp(number(length), 0, side)));
        setNumberRange(length, 0, std::clamp(last - at, 0, side));
    };
    bound(x, w, lastEdge.x());
    bound(y, h, lastEdge.y());
}

void PropertyPanel::setList(QComboBox* list, int position)
{
    // An index outside 0..count-1, such as 5 in a three-entry list, clears the selection instead
    // of picking an entry.
    if (list)
        list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

QString PropertyPanel::askPicture()
{
    FileDialogRequest request;
    request.caption = GetLanguageString(QStringLiteral("IS_SELECTBACKGROUNDFILE"));
    request.filter = Prompter::filterFromPairs(GetLanguageString(QStringLiteral("IS_PICTUREFORM")));
    // A cancelled dialog gives an empty string.
    return Prompter::instance().openFile(request).value_or(QString());
}

// ---- sync ----

void PropertyPanel::SyncWindowData(int page, int window, int item, bool save)
{
    CProgramData& program = m_context.view.editProgram();
    if (window < 0 || window >= program.GetWindowCount(page))
        return;
    PLAYWINDOWINFO record;
    program.GetWindow(record, page, window);
    const int edited = editedItem(item);
    PlayItemRef itemRef;
    if (edited >= 0)
        program.GetItem(itemRef, page, window, edited);
    if (!save) {
        // While m_loading is set, handlers that check it, such as onFontSize, ignore the changes
        // this filling fires.
        m_loading = true;
        if (m_hasWindowPart) {
            control<QLineEdit>(m_ids.name)->setText(record.strName);
            control<QCheckBox>(m_ids.lock)->setChecked(record.bLocked != 0);
            setNumber(control<QLineEdit>(m_ids.x), record.rcWindow.left);
            setNumber(control<QLineEdit>(m_ids.y), record.rcWindow.top);
            // The records keep edges and the fields show sizes: left 10 and right 210 show W 200.
            setNumber(control<QLineEdit>(m_ids.w), record.rcWindow.right - record.rcWindow.left);
            setNumber(control<QLineEdit>(m_ids.h), record.rcWindow.bottom - record.rcWindow.top);
            boundRectFields(m_ids.x, m_ids.y, m_ids.w, m_ids.h);
            setColor(m_ids.borderColor, record.crBorder);
            setList(control<QComboBox>(m_ids.border), record.nBorderStyle);
            ApplyBorderColor();
        }
        if (itemRef) {
            const std::shared_ptr<const PLAYITEMINFO> info = itemRef->load();
            m_font = info->lfFont;
            loadItem(*info);
        }
        m_loading = false;
        return;
    }
    if (m_hasWindowPart) {
        record.strName = control<QLineEdit>(m_ids.name)->text();
        const int x = number(control<QLineEdit>(m_ids.x));
        const int y = number(control<QLineEdit>(m_ids.y));
        // Turns the sizes back into edges: X 10 with W 200 gives right 210.
        record.rcWindow =
            RECT{x, y, x + number(control<QLineEdit>(m_ids.w)), y + number(control<QLineEdit>(m_ids.h))};
        record.nBorderStyle = control<QComboBox>(m_ids.border)->currentIndex();
        record.crBorder = color(m_ids.borderColor);
        record.bLocked = control<QCheckBox>(m_ids.lock)->isChecked() ? 1 : 0;
    }
    // Subclasses add their own window fields here before the record is stored.
    storeWindowExtra(record);
    program.SetWindow(record, page, window);
    if (!itemRef)
        return;
    // The item is edited through its reference and then set back; the preview plays only when
    // previews() allows it.
    itemRef->edit([this](PLAYITEMINFO& info) { storeItem(info); });
    program.SetItem(itemRef, page, window, edited);
    if (previews())
        PanelPreview::play(m_context.previews, program, page, window, edited);
}

void PropertyPanel::PreviewWindow(int page, int window)
{
    // Reads the shown program rather than the edit copy, and plays nothing when no item is edited.
    const int edited = editedItem(0);
    if (previews() && edited >= 0)
        PanelPreview::play(m_context.previews, m_context.view.program(), page, window, edited);
}

void PropertyPanel::RefreshPosition(int page, int window)
{
    // Refreshes only the four position fields and their bounds; name, border and lock keep what
    // they show.
    if (!m_hasWindowPart)
        return;
    PLAYWINDOWINFO record;
    if (window < 0 || window >= m_context.view.program().GetWindowCount(page))
        return;
    m_context.view.program().GetWindow(record, page, window);
    m_loading = true;
    setNumber(control<QLineEdit>(m_ids.x), record.rcWindow.left);
    setNumber(control<QLineEdit>(m_ids.y), record.rcWindow.top);
    setNumber(control<QLineEdit>(m_ids.w), record.rcWindow.right - record.rcWindow.left);
    setNumber(control<QLineEdit>(m_ids.h), record.rcWindow.bottom - record.rcWindow.top);
    boundRectFields(m_ids.x, m_ids.y, m_ids.w, m_ids.h);
    m_loading = false;
}

void PropertyPanel::ApplyBorderColor()
{
    if (!m_hasWindowPart)
        return;
    const COLORREF colour = color(m_ids.borderColor);
    // Setting the swatch to its own colour repaints its face with it.
    setColor(m_ids.borderColor, colour);
    m_context.view.setTrackerColor(colour);
    m_context.view.refreshOutput();
}

void PropertyPanel::save()
{
    // Always writes the selected page and window, with 0 as the item passed to editedItem.
    SyncWindowData(selectedPage(), selectedWindow(), 0, true);
}

// ---- shared handlers ----

void PropertyPanel::onNameChanged()
{
    // Saves first so the window record holds the new name, then renames the view's entry for it.
    save();
    m_context.view.SetWindowItemText(control<QLineEdit>(m_ids.name)->text());
}

// Without a screen-size hook nothing is cut. The earlier m_loading value is restored, so a caller
// that is loading stays guarded: on a 1920-wide screen a W of 2500 becomes 1920.
void PropertyPanel::cutToScreen()
{
    if (!m_context.hooks.screenSize)
        return;
    const QSize screen = m_context.hooks.screenSize();
    const bool guard = m_loading;
    m_loading = true;
    if (number(control<QLineEdit>(m_ids.w)) > screen.width())
        setNumber(control<QLineEdit>(m_ids.w), screen.width());
    if (number(control<QLineEdit>(m_ids.h)) > screen.height())
        setNumber(control<QLineEdit>(m_ids.h), screen.height());
    m_loading = guard;
}

void PropertyPanel::onPositionChanged()
{
    // The fields are cut and bounded before save, so the stored rectangle holds the limited
    // values.
    cutToScreen();
    boundRectFields(m_ids.x, m_ids.y, m_ids.w, m_ids.h);
    save();
    m_context.view.SyncTrackerRect();
    m_context.view.refreshOutput();
}

void PropertyPanel::onBorderChanged()
{
    save();
    if (m_context.hooks.setLineType)
        m_context.hooks.setLineType(control<QComboBox>(m_ids.border)->currentIndex());
    m_context.view.refreshOutput();
}

void PropertyPanel::onLockChanged()
{
    // The flag reaches the window with the next save; the tracker obeys it at once.
    if (m_context.hooks.enableTracking)
        m_context.hooks.enableTracking(!control<QCheckBox>(m_ids.lock)->isChecked());
}

void PropertyPanel::onFontSize(const QString& text)
{
    // Sizes set while loading are not written back to the font.
    if (m_loading)
        return;
    bool ok = false;
    const int points = text.toInt(&ok, 10);
    // Text such as "abc", or a size outside the allowed range, leaves the font unchanged.
    if (!ok || points < PanelLists::kMinFontSize || points > PanelLists::kMaxFontSize)
        return;
    // Uses the screen's DPI, where the constructor uses 96.
    m_font.lfHeight = PanelLists::fontHeight(points, PanelLists::screenDpi());
    save();
}

void PropertyPanel::onFontStyle()
{
    // Weight 700 is bold and 400 normal; each toggle's check state maps straight onto the font.
    m_font.lfWeight = control<CButtonST>(m_boldId)->GetCheck() ? 700 : 400;
    m_font.lfItalic = control<CButtonST>(m_italicId)->GetCheck() ? 1 : 0;
    m_font.lfUnderline = control<CButtonST>(m_underlineId)->GetCheck() ? 1 : 0;
    save();
}

void PropertyPanel::moveListEntry(QListWidget* list, int from, int to)
{
    // Set so that handlers that check m_loading ignore the row changes the move fires.
    m_loading = true;
    QListWidgetItem* entry = list->takeItem(from);
    // `to` counts after the removal: from 0 to 2 in a three-entry list puts the entry last.
    list->insertItem(to, entry);
    list->setFocus();
    list->setCurrentRow(to);
    m_loading = false;
}
