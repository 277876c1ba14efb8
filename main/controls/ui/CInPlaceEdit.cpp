/*
 * A one-line editor placed over a grid cell that reports its result once and then deletes itself.
 * The constructor shows it, takes the focus and seeds the text from the key that began the edit.
 * Ending keys go through leaveTo, which records the key and moves the focus away, so focusOutEvent
 * runs EndEdit. EndEdit builds the end record, hands it to the grid and closes the editor, and a
 * shared flag stops nested ends.
 */
#include "CInPlaceEdit.h"

#include "Font.h"
#include "GRIDCELLNOTIFY.h"
#include "GridCore.h"
#include "VirtualKeys.h"
#include "WindowStyles.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace {

// One guard for all editors: ending one edit can open the next, which must not end itself.
bool s_bEnding = false;

} // namespace

CInPlaceEdit::CInPlaceEdit(QWidget* parent, const QRect& rect, unsigned style, unsigned id, int row, int col,
                           const QString& initText, unsigned firstChar, GridCore* grid, QWidget* focusOwner)
    : QLineEdit(parent), m_nRow(row), m_nColumn(col), m_id(id), m_sInitText(initText),
      m_bExitOnArrows(firstChar != VK_LBUTTON), m_Rect(rect), m_grid(grid), m_focusOwner(focusOwner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CInPlaceEdit"));
    setFrame(true);
    if (style & ES_RIGHT)
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else if (style & ES_CENTER)
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    else
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (m_grid)
        if (const std::shared_ptr<const Font> font = m_grid->GetGridFont())
            setFont(font->qfont());
    setGeometry(m_Rect);
    setText(initText);
    show();
    setFocus(Qt::OtherFocusReason);

    // A click or Return keeps the text and puts the caret at its end, and Backspace also deletes
    // the last character. No key selects everything. Any other key replaces the selected text with
    // that character, except Tab and the values 32 through 40, which leave the text selected.
    switch (firstChar) {
    case VK_LBUTTON:
    case VK_RETURN:
        deselect();
        setCursorPosition(text().size());
        break;
    case VK_BACK:
        deselect();
        setCursorPosition(text().size());
        typeCharacter(VK_BACK);
        break;
    case 0:
        selectAll();
        break;
    default:
        selectAll();
        if (firstChar != VK_TAB && (firstChar < 32 || firstChar > 40))
            typeCharacter(firstChar);
        break;
    }
}

CInPlaceEdit::~CInPlaceEdit() = default;

void CInPlaceEdit::PassChar(unsigned character)
{
    if (character != 0)
        typeCharacter(character);
}

void CInPlaceEdit::typeCharacter(unsigned character)
{
    // Typed at once, never posted: keys that follow reach the editor directly, and a posted
    // key would land after them, or not at all when they end the edit first.
    const int key = character == VK_BACK ? int(Qt::Key_Backspace) : 0;
    // Only Backspace needs a key code; other characters are inserted through the event's text
    // alone.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(char16_t(character))));
    QCoreApplication::sendEvent(this, &event);
}

void CInPlaceEdit::leaveTo(unsigned key)
{
    m_nLastChar = key;
    // With a focus owner the focus moves there and focusOutEvent ends the edit; without one the
    // edit ends here. Either way EndEdit runs with m_nLastChar already set.
    if (m_focusOwner)
        m_focusOwner->setFocus(Qt::OtherFocusReason);
    else
        EndEdit();
}

bool CInPlaceEdit::event(QEvent* event)
{
    // Tab ends the edit instead of moving through the dialog.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab is caught here because QWidget::event uses it to move the focus before keyPressEvent
        // would see it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            leaveTo(VK_TAB);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        leaveTo(VK_RETURN);
        return;
    case Qt::Key_Escape:
        // The initial text is put back before leaving, so Escape reports the text the edit began
        // with.
        setText(m_sInitText);
        leaveTo(VK_ESCAPE);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Arrows end an edit begun by a key; after a click they move the caret unless Ctrl is
        // held.
        if (m_bExitOnArrows || (event->modifiers() & Qt::ControlModifier)) {
            static const struct
            {
                int key;
                unsigned vk;
            } keys[] = {{Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_Up, VK_UP},
                        {Qt::Key_Down, VK_DOWN},    {Qt::Key_Left, VK_LEFT},     {Qt::Key_Right, VK_RIGHT}};
            for (const auto& entry : keys)
                if (entry.key == event->key())
                    leaveTo(entry.vk);
            return;
        }
        break;
    default:
        break;
    }
    // Alt with a character is a menu key, not text.
    if ((event->modifiers() & Qt::AltModifier) && !event->text().isEmpty()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
    if (!event->text().isEmpty())
        widenToText();
}

void CInPlaceEdit::widenToText()
{
    const int needed = fontMetrics().horizontalAdvance(text() + QStringLiteral("  "));
    if (needed <= m_Rect.width())
        return;
    // Example: left 10, right 109 and needed 130 give right 139. A parent 120 wide cuts that to
    // 119, which is still past 109, so the editor widens.
    int right = m_Rect.left() + needed - 1;
    if (parentWidget())
        right = std::min(right, parentWidget()->width() - 1);
    if (right <= m_Rect.right())
        return;
    m_Rect.setRight(right);
    setGeometry(m_Rect);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    EndEdit();
}

void CInPlaceEdit::EndEdit()
{
    if (s_bEnding)
        return;
    s_bEnding = true;
    const GRIDCELLNOTIFY record = EndRecord(m_id, m_nRow, m_nColumn, text(), m_nLastChar);
    // The grid may delete the editor while handling the record, so the QPointer tells whether
    // close is still allowed. close deletes the editor through WA_DeleteOnClose.
    QPointer<CInPlaceEdit> self(this);
    if (m_grid)
        m_grid->OnEndInPlaceEdit(record);
    if (self)
        close();
    s_bEnding = false;
}
