/*
 * Edits one rich-text page: item m_item of the page and window that the view had selected at
 * construction. The constructor builds the controls, localizes them and loads the item's fields
 * and the page file with m_loading set, so nothing is written back while loading. After that, each
 * change to format, colour, effect, speed or stay writes into the item, renders the page to a
 * bitmap the size of the window and replays the preview; the name also renames the page list
 * entry. The RTF file is written only on close by writePage. m_source, m_missing, m_unreadable and
 * m_writeOnlyIfEdited record what loadPage found and decide whether and where it is written.
 */
#include "CTextEditDlg.h"

#include "AtomicFile.h"
#include "CButtonST.h"
#include "CFontComboBox.h"
#include "ColorChoice.h"
#include "DrawingObjects.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "PanelHooks.h"
#include "PanelLists.h"
#include "PanelView.h"
#include "Prompter.h"
#include "QtColour.h"
#include "RegularFile.h"
#include "RichTextPageRenderer.h"
#include "RtfCharsets.h"
#include "RtfReader.h"
#include "RtfTextEdit.h"
#include "RtfWriter.h"
#include "Surface.h"
#include "TextPagePreview.h"
#include "ViewPreviews.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace {

// Shown in the speed and stay fields until loadItem replaces them; kept when the item cannot be
// found.
constexpr int kDefaultSpeed = 60;
constexpr int kDefaultStay = 20;
// Labels: name, effect, speed, stay, picture mode, text colour, background colour.
enum TextEditLabel
{
    kTextEditNameLabel = 3001,
    kTextEditEffectLabel,
    kTextEditSpeedLabel,
    kTextEditStayLabel,
    kTextEditPictureModeLabel,
    kTextEditTextColorLabel,
    kTextEditBackLabel,
};

} // namespace

// Page and window are taken once, so a later change of selection in the view does not redirect the
// edits.
CTextEditDlg::CTextEditDlg(PanelContext& context, int item, const RichTextPageFiles& files,
                           QListWidget* pageList, QWidget* parent)
    : QDialog(parent), m_context(context), m_item(item), m_page(context.view.selectedPage()),
      m_window(context.view.selectedWindow()), m_files(files), m_pageList(pageList)
{
    buildControls();
    LocalizeDialog(this, kDialogId);
    // While m_loading is set, applyCharFormat and textChanged skip onChanged, so loading writes
    // nothing to the item.
    m_loading = true;
    loadItem();
    // Sets the caret format from the initial font controls before the page file is read into the
    // document.
    applyCharFormat();
    loadPage();
    // What the operator writes from here on marks the text as written.
    m_text->document()->setModified(false);
    m_loading = false;
    connect(m_text, &QTextEdit::textChanged, this, [this] {
        if (!m_loading)
            onChanged();
    });
}

CTextEditDlg::~CTextEditDlg() = default;

// The id becomes the object name and the control id, and m_controls keeps it for control();
// adopting an id twice replaces the earlier entry.
template <typename T> T* CTextEditDlg::adopt(T* control, int id)
{
    control->setObjectName(QString::number(id));
    setControlId(control, id);
    m_controls[id] = control;
    return control;
}

QWidget* CTextEditDlg::control(int id) const
{
    const auto found = m_controls.find(id);
    // An unknown id gives null; callers cast and use the result directly, so every id they ask for
    // is adopted in buildControls.
    return found == m_controls.end() ? nullptr : found->second;
}

void CTextEditDlg::buildControls()
{
    auto* grid = new QGridLayout(this);
    const auto label = [this, grid](int id, int row, int column) {
        grid->addWidget(adopt(new QLabel(this), id), row, column);
    };
    const auto number = [this](int id, int value) {
        auto* edit = adopt(new QLineEdit(this), id);
        // The validator allows 0 to 99999999; an empty field still parses to 0 in onChanged.
        edit->setValidator(new QIntValidator(0, 99999999, edit));
        edit->setText(QString::number(value));
        connect(edit, &QLineEdit::textEdited, this, [this] { onChanged(); });
        return edit;
    };

    // Row 0: the font, its size and the six toggles.
    auto* faces = adopt(new CFontComboBox(this), IDC_FONT_FACE);
    faces->view()->setMinimumWidth(150);
    faces->FillFontList();
    const int songTi = faces->FindFace(QStringLiteral("宋体"));
    // The face named by the literal is preferred; the first listed face is taken when it is not
    // installed.
    faces->setCurrentIndex(songTi >= 0 ? songTi : 0);
    grid->addWidget(faces, 0, 0, 1, 2);
    auto* sizes = adopt(new QComboBox(this), IDC_FONT_SIZE);
    for (int points : PanelLists::fontSizes())
        sizes->addItem(QString::number(points));
    sizes->setCurrentIndex(PanelLists::kDefaultFontSizeIndex);
    grid->addWidget(sizes, 0, 2);
    auto* toggles = new QHBoxLayout;
    const struct
    {
        int id, icon;
    } toggleIcons[] = {{IDC_BOLD, 265},       {IDC_ITALIC, 266},       {IDC_UNDERLINE, 267},
                       {IDC_ALIGN_LEFT, 276}, {IDC_ALIGN_CENTER, 277}, {IDC_ALIGN_RIGHT, 278}};
    for (const auto& t : toggleIcons) {
        auto* toggle = adopt(new CButtonST(this), t.id);
        toggle->SetCheckBoxMode(true);
        toggle->SetIcon(t.icon);
        toggle->SetFaceColor(CButtonST::kToolFace);
        toggle->setFixedSize(24, 22);
        toggles->addWidget(toggle);
        // Ids from IDC_ALIGN_LEFT up are treated as alignment buttons, those below as bold, italic
        // and underline.
        if (t.id >= IDC_ALIGN_LEFT)
            connect(toggle, &QPushButton::clicked, this, [this, id = t.id] { onAlignment(id); });
        else
            connect(toggle, &QPushButton::clicked, this, [this] { applyCharFormat(); });
    }
    grid->addLayout(toggles, 0, 3, 1, 3);
    connect(faces, QOverload<int>::of(&QComboBox::activated), this, [this] { applyCharFormat(); });
    connect(sizes, QOverload<int>::of(&QComboBox::activated), this, [this] { applyCharFormat(); });

    // Row 1: colours, picture mode and the picture button.
    label(kTextEditTextColorLabel, 1, 0);
    auto* textColor = adopt(new CButtonST(this), IDC_TEXTCOLOR);
    grid->addWidget(textColor, 1, 1);
    connect(textColor, &QPushButton::clicked, this, [this] {
        if (const std::optional<COLORREF> colour = ColorChoice::ask(m_textColor))
            setTextColor(*colour);
    });
    label(kTextEditBackLabel, 1, 2);
    auto* back = adopt(new CButtonST(this), IDC_BACKCOLOR);
    grid->addWidget(back, 1, 3);
    connect(back, &QPushButton::clicked, this, [this] {
        if (const std::optional<COLORREF> colour = ColorChoice::ask(m_background))
            setBackground(*colour);
    });
    label(kTextEditPictureModeLabel, 1, 4);
    auto* mode = adopt(new QComboBox(this), IDC_PICTURE_MODE);
    mode->addItems(PanelLists::texts(PanelLists::pictureModeKeys()));
    // A page is played as its rendered picture: neither a mode nor a picture applies.
    mode->setEnabled(false);
    grid->addWidget(mode, 1, 5);
    auto* picture = adopt(new QPushButton(this), IDC_PICTURE);
    picture->setEnabled(false);
    grid->addWidget(picture, 1, 6);

    // The page itself.
    m_text = adopt(new RtfTextEdit(this), IDC_TEXT);
    m_text->setAcceptRichText(true);
    m_text->document()->setDocumentMargin(0);
    m_text->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_text->setMinimumSize(300, 160);
    grid->addWidget(m_text, 2, 0, 1, 7);

    // Name, effect, speed, stay.
    label(kTextEditNameLabel, 3, 0);
    auto* name = adopt(new QLineEdit(this), IDC_NAME);
    connect(name, &QLineEdit::textEdited, this, [this] { onNameChanged(); });
    grid->addWidget(name, 3, 1, 1, 2);
    label(kTextEditEffectLabel, 3, 3);
    auto* effect = adopt(new QComboBox(this), IDC_EFFECT);
    effect->addItems(PanelLists::texts(PanelLists::effectKeys()));
    effect->view()->setMinimumWidth(300);
    connect(effect, QOverload<int>::of(&QComboBox::activated), this, [this] { onChanged(); });
    grid->addWidget(effect, 3, 4, 1, 3);
    label(kTextEditSpeedLabel, 4, 0);
    grid->addWidget(number(IDC_SPEED, kDefaultSpeed), 4, 1);
    label(kTextEditStayLabel, 4, 2);
    grid->addWidget(number(IDC_STAY, kDefaultStay), 4, 3);
    auto* close = adopt(new QPushButton(this), IDC_CLOSE);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
    grid->addWidget(close, 4, 6);

    // Paints the member colours as initialized; loadPage paints the background again once the
    // item's colour is known.
    textColor->SetFaceColor(m_textColor);
    back->SetFaceColor(m_background);
}

bool CTextEditDlg::editItem(const std::function<void(PLAYITEMINFO&)>& change)
{
    PlayItemRef ref;
    // The item is looked up again on each call; false means it is no longer there and the change
    // went nowhere.
    m_context.view.program().GetItem(ref, m_page, m_window, m_item);
    if (!ref)
        return false;
    ref->edit(change);
    return true;
}

QSize CTextEditDlg::windowSize() const
{
    PLAYWINDOWINFO window;
    m_context.view.program().GetWindow(window, m_page, m_window);
    // Example: left 10 and right 138 give a width of 128 pixels.
    return QSize(window.rcWindow.right - window.rcWindow.left, window.rcWindow.bottom - window.rcWindow.top);
}

void CTextEditDlg::loadItem()
{
    PlayItemRef ref;
    m_context.view.program().GetItem(ref, m_page, m_window, m_item);
    if (!ref)
        return;
    const std::shared_ptr<const PLAYITEMINFO> item = ref->load();
    static_cast<QLineEdit*>(control(IDC_NAME))->setText(item->strPath);
    auto* effect = static_cast<QComboBox*>(control(IDC_EFFECT));
    // An effect outside the list falls back to the first entry.
    effect->setCurrentIndex(item->nEffect >= 0 && item->nEffect < effect->count() ? item->nEffect : 0);
    static_cast<QLineEdit*>(control(IDC_SPEED))->setText(QString::number(item->nSpeed));
    static_cast<QLineEdit*>(control(IDC_STAY))->setText(QString::number(item->nStayTime));
    // Only a valid key is kept; anything else in strReserved counts as no key, and the page is
    // then looked for by its position.
    m_key = RichTextPageFiles::isKey(item->strReserved) ? item->strReserved : QString();
    m_background = item->crBack;
}

void CTextEditDlg::loadPage()
{
    // The text wraps where it will wrap on the LED window.
    m_text->setLineWrapColumnOrWidth(std::max(1, windowSize().width()));
    QByteArray rtf;
    QString path;
    QString why;
    const RichTextPageFiles::Source source =
        m_files.load(m_key, m_item, rtf, &path, &why, &m_sourcePermissions);
    m_source = source;
    // No source and no path means no file was found at all; missingFile tells a new page from one
    // whose file has gone.
    if (source == RichTextPageFiles::Source::None && path.isEmpty()) {
        m_missing = m_files.missingFile(m_key, m_item);
        if (m_missing.isEmpty()) {
            m_background = 0; // a new page: black
        } else {
            // The page had a file: its text is gone from where it was, and the operator is to
            // know before an empty page could take its place.
            Prompter::instance().message(
                GetLanguageString(QStringLiteral("IS_TEXTPAGE_MISSING")).arg(m_missing), QString(),
                MessageButtons::Ok, MessageIcon::Warning);
        }
    }
    if (!path.isEmpty()) {
        // When load gave a path but no source, the file is refused without reading, with why as
        // the reason.
        const RtfReadResult result = source == RichTextPageFiles::Source::None
                                         ? RtfReadResult{RtfReadResult::Status::Refused, why}
                                         : RtfReader::read(rtf, *m_text->document());
        if (!result.usable()) {
            // Kept for the operator: a save in place sets the page's own file aside instead of
            // overwriting it (an old position file, or one a saved program names, is never
            // written).
            m_source = RichTextPageFiles::Source::None;
            // Only the page's own keyed file is set aside on a later save; a file found elsewhere
            // is left alone.
            if (path == m_files.pathFor(m_key))
                m_unreadable = path;
            // A file beyond any page's size is not even looked into; unless a page is written
            // in its place, it stays as it is.
            m_writeOnlyIfEdited = source == RichTextPageFiles::Source::None &&
                                  RegularFile::check(path, RichTextPageFiles::kMaxPageBytes).status ==
                                      RegularFile::Status::TooLarge;
            const QString text =
                m_writeOnlyIfEdited
                    ? GetLanguageString(QStringLiteral("IS_TEXTPAGE_TOO_LARGE"))
                          .arg(path)
                          .arg(RichTextPageFiles::kMaxPageBytes / RegularFile::MiB)
                    : GetLanguageString(QStringLiteral("IS_TEXTPAGE_UNREADABLE")).arg(path, result.detail);
            Prompter::instance().message(text, QString(), MessageButtons::Ok, MessageIcon::Warning);
        }
    }
    // Cleared after reading so the loaded text does not count as an edit.
    m_text->document()->setModified(false);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, toQColor(m_background));
    palette.setColor(QPalette::Text, toQColor(m_textColor));
    m_text->setPalette(palette);
    static_cast<CButtonST*>(control(IDC_BACKCOLOR))->SetFaceColor(m_background);
}

void CTextEditDlg::applyCharFormat()
{
    const auto checked = [this](int id) { return static_cast<CButtonST*>(control(id))->GetCheck() != 0; };
    QTextCharFormat format;
    format.setFontWeight(checked(IDC_BOLD) ? QFont::Bold : QFont::Normal);
    format.setFontItalic(checked(IDC_ITALIC));
    format.setFontUnderline(checked(IDC_UNDERLINE));
    // The list gives the height in pixels of a 96 dpi screen: 12 makes 9 points (180 twips).
    const int size = static_cast<QComboBox*>(control(IDC_FONT_SIZE))->currentText().toInt();
    // Example: 16 pixels gives 12 points; an empty or non-numeric size reads as 0 and falls back
    // to 12 pixels, 9 points.
    format.setFontPointSize((size > 0 ? size : 12) * 0.75);
    format.setForeground(toQColor(m_textColor));
    const QString face = static_cast<CFontComboBox*>(control(IDC_FONT_FACE))->currentText();
    if (!face.isEmpty()) {
        format.setFontFamily(face);
        format.setProperty(RtfCharsets::kCharsetProperty, RtfCharsets::charsetForFace(face));
    }
    // Merging changes only the properties set here, on the selection or at the caret.
    m_text->mergeCurrentCharFormat(format);
    if (!m_loading)
        onChanged();
}

void CTextEditDlg::onAlignment(int id)
{
    // One alignment at a time; the paragraphs under the caret or selection take it.
    for (const int other : {IDC_ALIGN_LEFT, IDC_ALIGN_CENTER, IDC_ALIGN_RIGHT})
        if (other != id)
            static_cast<CButtonST*>(control(other))->SetCheck(0);
    // Clicking a checked button unchecks it; then no alignment changes and nothing is written.
    if (static_cast<CButtonST*>(control(id))->GetCheck() == 0)
        return;
    m_text->setAlignment(id == IDC_ALIGN_LEFT     ? Qt::AlignLeft
                         : id == IDC_ALIGN_CENTER ? Qt::AlignHCenter
                                                  : Qt::AlignRight);
    onChanged();
}

void CTextEditDlg::setTextColor(COLORREF colour)
{
    m_textColor = colour;
    static_cast<CButtonST*>(control(IDC_TEXTCOLOR))->SetFaceColor(colour);
    applyCharFormat();
}

void CTextEditDlg::setBackground(COLORREF colour)
{
    m_background = colour;
    static_cast<CButtonST*>(control(IDC_BACKCOLOR))->SetFaceColor(colour);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, toQColor(colour));
    m_text->setPalette(palette);
    onChanged();
}

void CTextEditDlg::onChanged()
{
    // After close nothing is written either: OnClose has already rendered the final picture.
    if (m_loading || m_closed)
        return;
    const int effect = static_cast<QComboBox*>(control(IDC_EFFECT))->currentIndex();
    // A field whose text does not parse stores 0.
    const int speed = static_cast<QLineEdit*>(control(IDC_SPEED))->text().toInt();
    const int stay = static_cast<QLineEdit*>(control(IDC_STAY))->text().toInt();
    editItem([&](PLAYITEMINFO& item) {
        item.nEffect = effect;
        item.nSpeed = speed;
        item.nStayTime = stay;
    });
    render();
    preview();
}

void CTextEditDlg::onNameChanged()
{
    const QString name = static_cast<QLineEdit*>(control(IDC_NAME))->text();
    editItem([&](PLAYITEMINFO& item) { item.strPath = name; });
    // The list entry is renamed only when the list has a row for this item.
    if (m_pageList && m_pageList->count() > m_item)
        m_pageList->item(m_item)->setText(name);
    render();
    preview();
}

void CTextEditDlg::render()
{
    const std::shared_ptr<Surface> picture =
        RichTextPageRenderer::render(*m_text->document(), windowSize(), m_background, toQColor(m_textColor));
    const HBITMAP bitmap = DrawingObjects::adoptBitmap(picture);
    HBITMAP old = kNoHandle;
    // The new handle goes into the item and the old one comes out; if the item is gone, the new
    // bitmap is freed instead, so exactly one handle is freed.
    const bool stored = editItem([&](PLAYITEMINFO& item) {
        old = item.hBitmap;
        item.hBitmap = bitmap;
        item.crBack = m_background;
    });
    // Players hold copies of the picture, never the item's own, so it can go at once.
    DrawingObjects::deleteObject(stored ? old : bitmap);
}

void CTextEditDlg::preview()
{
    TextPagePreview::play(m_context.previews, m_context.view.program(), m_page, m_window, m_item,
                          TextPagePreview::Stop::OtherPlayers);
}

void CTextEditDlg::OnClose()
{
    if (m_closed)
        return;
    // Rendered before m_closed is set, so the item ends with a picture of the final text; a second
    // close returns at the check above.
    render();
    m_closed = true;
    writePage();
    // The base reject, so this class's reject override is not entered again.
    QDialog::reject();
}

bool CTextEditDlg::pageToWrite() const
{
    // Any edit made by the operator forces a write.
    if (m_text->document()->isModified())
        return true;
    // Unchanged, a page is written only to get a file of its own: a new page, or one from
    // before keys existed (read from its position's file). A page whose file is missing or too
    // large to read gets none in its place unless text was written.
    const bool writeOnlyIfEdited = !m_missing.isEmpty() || m_writeOnlyIfEdited;
    // Example: a new page with no key, no source and nothing missing is written; a page read from
    // its keyed file is not rewritten unchanged.
    return m_source != RichTextPageFiles::Source::Keyed && !writeOnlyIfEdited &&
           (m_key.isEmpty() || RichTextPageFiles::mayWriteInPlace(m_key));
}

bool CTextEditDlg::writePage(QString* failure)
{
    PlayItemRef ref;
    m_context.view.program().GetItem(ref, m_page, m_window, m_item);
    // No item or nothing to write counts as success.
    if (!ref || !pageToWrite())
        return true;
    // A file that a saved program may name stays as it is: the page goes to a new key, which
    // the item takes once its file is written.
    const QString key = RichTextPageFiles::keyForEdit(m_key);
    // In place only when keyForEdit returns the same key.
    const bool inPlace = key == m_key;
    if (inPlace && !m_unreadable.isEmpty())
        keepUnreadableFile(m_unreadable);
    QString error;
    // The source file's permissions are passed on to the file written.
    if (!m_files.save(key, RtfWriter::write(*m_text->document()), &error, m_sourcePermissions)) {
        const QString text =
            GetLanguageString(QStringLiteral("IS_TEXTPAGE_NOT_SAVED")).arg(m_files.pathFor(key), error);
        // With a failure pointer the caller gets the message; without one the operator is shown
        // it.
        if (failure)
            *failure = text;
        else
            Prompter::instance().message(text, QString(), MessageButtons::Ok, MessageIcon::Error);
        return false;
    }
    // After success the flags are reset, so another write does nothing until the text is edited
    // again.
    m_text->document()->setModified(false);
    m_source = RichTextPageFiles::Source::Keyed;
    m_unreadable.clear();
    m_missing.clear();
    m_writeOnlyIfEdited = false;
    if (!inPlace) {
        m_key = key;
        // The item takes the new key only now that its file exists, and the hook reports the
        // changed program.
        ref->edit([&key](PLAYITEMINFO& item) { item.strReserved = key; });
        if (m_context.hooks.programChanged)
            m_context.hooks.programChanged();
    }
    return true;
}

void CTextEditDlg::reject()
{
    // Escape and other rejects go through OnClose, so the page is rendered and written.
    OnClose();
}

void CTextEditDlg::closeEvent(QCloseEvent* event)
{
    OnClose();
    // The close is accepted even when the write fails; the failure is only shown.
    event->accept();
}
