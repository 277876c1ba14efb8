/*
 * Adapts GridCore to a Qt scroll area. Qt events become the grid's Input() calls and Viewport()
 * scroll calls, and the GridWindow callbacks are carried out with Qt widgets, timers, drags and
 * the clipboard. The grid registers this object as its window in the constructor and removes it in
 * the destructor. Scroll bars work in a loop: the grid computes a layout, applyScrollBars writes
 * it into the Qt bars, and the bars' actions come back through onScrollAction as scroll codes.
 * m_inLayout keeps the resizes that bar changes cause from starting another layout.
 */
#include "CGridCtrl.h"

#include "CInPlaceEdit.h"
#include "CTitleTip.h"
#include "Font.h"
#include "Localize.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {

// The key code of a Qt key, or 0 for a key the grid does not handle as a key press.
unsigned virtualKey(const QKeyEvent& event)
{
    const int key = event.key();
    // A letter key maps to its upper-case code whatever the case typed: Qt::Key_C gives 'C'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return unsigned('A' + (key - Qt::Key_A));
    switch (key) {
    // Tab and Shift+Tab both give VK_TAB; the backward direction comes through the modifiers that
    // keyPressEvent adds.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Plus:
        // Only the keypad plus counts as VK_ADD; the main keyboard's plus is left to
        // typedCharacter.
        return (event.modifiers() & Qt::KeypadModifier) ? VK_ADD : 0;
    case Qt::Key_F2:
        return VK_F2;
    default:
        return 0;
    }
}

// The character a key press types, as the grid takes characters; 0 for none.
unsigned typedCharacter(const QKeyEvent& event)
{
    // Return, Backspace, Tab and Escape are passed as their key codes whatever text the event
    // carries.
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    default:
        break;
    }
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    // Only the first UTF-16 unit of the text is taken.
    const unsigned character = text.at(0).unicode();
    // Control characters below 32 and 127 count as no character.
    return character >= 32 && character != 127 ? character : 0;
}

LOGFONTW logFontOf(const QFont& font)
{
    LOGFONTW logFont;
    // A font sized in points is converted at 96 dots per inch: 9 pt gives 9 × 96 / 72 = 12 pixels.
    const int pixels =
        font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    // A negative height gives the character height in pixels, as LOGFONT reads it.
    logFont.lfHeight = -pixels;
    logFont.lfWeight = font.bold() ? 700 : 400;
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    logFont.setFace(font.family());
    return logFont;
}

} // namespace

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
    : GridCore(rows, cols, fixedRows, fixedCols)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // Both bars start hidden; applyScrollBars shows them when the grid's layout asks for them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse tracking makes mouseMoveEvent run with no button held as well, for the title tip check
    // and Input().OnMouseMove.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt does not erase the viewport before paintEvent, so OnDraw has to cover the area it is
    // given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_titleTip = new CTitleTip(this);
    // The bars' actions go to the grid as scroll codes instead of letting Qt scroll the contents.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { onScrollAction(SB_VERT, action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { onScrollAction(SB_HORZ, action); });
    // From here on, the grid's requests reach this object's GridWindow overrides.
    SetWindow(this);
    // Fits the grid to the viewport straight away, before Create places it.
    followClientSize();
}

CGridCtrl::~CGridCtrl()
{
    // The editor is a child of the viewport and goes with it; it must not report to a grid
    // that is being destroyed.
    if (m_editor)
        m_editor->Detach();
    // Removes the window before the members and bases go, so no later grid call reaches a
    // half-destroyed object.
    SetWindow(nullptr);
}

BOOL CGridCtrl::Create(const RECT& rect, QWidget* parent, unsigned id, std::uint32_t style)
{
    setParent(parent);
    setGeometry(rect.left, rect.top, rect.width(), rect.height());
    SetDlgCtrlID(id);
    setControlId(this, int(id));
    // Every grid has a sunken client edge; a border adds nothing more.
    setVisible((style & WS_VISIBLE) != 0);
    // Lays the bars out for the new geometry at once.
    followClientSize();
    // Always reports success.
    return 1;
}

CInPlaceEdit* CGridCtrl::GetInPlaceEditor() const
{
    return m_editor.data();
}

void CGridCtrl::followClientSize()
{
    // A call that arrives while a layout is running returns at once; the running pass picks up the
    // size.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // A bar that appears or goes changes the client area; a second pass lays the bars out
    // for the area they leave.
    for (int pass = 0; pass < 2; ++pass) {
        // Example: in a 200-wide client whose content needs a vertical bar, pass one lays out at
        // 200 and the bar appears; pass two lays out at the width the bar leaves, and the size no
        // longer changes.
        const QSize client = viewport()->size();
        Viewport().SetClientSize(client);
        ResetScrollBars();
        if (viewport()->size() == client)
            break;
    }
    m_inLayout = false;
}

// --- Events ---

bool CGridCtrl::event(QEvent* event)
{
    // Losing the mouse grab is passed on to the grid through OnCaptureChanged.
    if (event->type() == QEvent::UngrabMouse)
        Input().OnCaptureChanged();
    return QAbstractScrollArea::event(event);
}

void CGridCtrl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    OnDraw(painter, event->rect());
    if (!m_trackingLine.isNull()) {
        // The tracking line is XORed onto the cells, so drawing it twice in one place would remove
        // it; setTrackingLine repaints the old rectangle instead.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(m_trackingLine, Qt::white);
    }
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Resizes caused by applyScrollBars showing or hiding bars are ignored here.
    if (m_inLayout)
        return;
    // In-place editing ends before every relayout that a real resize causes.
    EndEditing();
    followClientSize();
}

void CGridCtrl::scrollContentsBy(int, int)
{
    // The grid repaints what scrolling uncovers itself.
}

void CGridCtrl::onScrollAction(int bar, int action)
{
    QScrollBar* scrollBar = bar == SB_VERT ? verticalScrollBar() : horizontalScrollBar();
    // Actions with no matching code, such as SliderNoAction, are ignored.
    int code = -1;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        break;
    default:
        return;
    }
    // The bar's pending position is passed with every code.
    const int track = scrollBar->sliderPosition();
    if (bar == SB_VERT)
        Viewport().OnVScroll(code, track);
    else
        Viewport().OnHScroll(code, track);
    // The grid's position wins over the one the bar was about to take.
    scrollBar->setSliderPosition(Viewport().GetScrollPos(bar));
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    // Every mouse event records its point for cursorPosition.
    m_lastMousePoint = event->pos();
    // A press acts only for the left button; the right button acts on release.
    if (event->button() == Qt::LeftButton)
        Input().OnLButtonDown(event->pos(), event->modifiers());
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastMousePoint = event->pos();
    if (event->button() == Qt::LeftButton)
        Input().OnLButtonUp(event->pos(), event->modifiers());
    else if (event->button() == Qt::RightButton)
        Input().OnRButtonUp(event->pos(), event->modifiers());
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_lastMousePoint = event->pos();
    if (event->button() == Qt::LeftButton)
        Input().OnLButtonDblClk(event->pos(), event->modifiers());
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMousePoint = event->pos();
    // The tip hides once the pointer leaves its hover rectangle. The test uses global coordinates
    // because the tip is a window of its own.
    if (m_titleTip->isVisible() && !m_titleTip->hoverRect().contains(viewport()->mapToGlobal(event->pos())))
        m_titleTip->HideTip();
    Input().OnMouseMove(event->pos(), event->buttons(), event->modifiers());
}

void CGridCtrl::wheelEvent(QWheelEvent* event)
{
    // Only the vertical delta is passed, in eighths of a degree (usually 120 for each notch).
    Input().OnMouseWheel(event->angleDelta().y());
    event->accept();
}

void CGridCtrl::keyPressEvent(QKeyEvent* event)
{
    Qt::KeyboardModifiers modifiers = event->modifiers();
    // Key_Backtab is made to carry Shift, so the grid treats it as Shift+Tab.
    if (event->key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    m_titleTip->HideTip();
    // One press can give both calls: the A key sends 'A' to OnKeyDown and the typed 'a' to OnChar.
    if (const unsigned key = virtualKey(*event))
        Input().OnKeyDown(key, modifiers);
    if (const unsigned character = typedCharacter(*event))
        Input().OnChar(character, modifiers);
    // The event is always accepted, so no key reaches the parent.
    event->accept();
}

bool CGridCtrl::focusNextPrevChild(bool next)
{
    // The grid takes Tab itself unless it lets Tab leave it.
    if (Input().WantsTab(QApplication::keyboardModifiers()))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void CGridCtrl::timerEvent(QTimerEvent* event)
{
    // Only the auto-scroll timer belongs to the grid; other timers go to the base class.
    if (event->timerId() == m_autoScroll.timerId())
        Input().OnTimer(GRID_AUTOSCROLL_TIMER);
    else
        QAbstractScrollArea::timerEvent(event);
}

void CGridCtrl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // A new widget font reaches the grid as a LOGFONTW; a palette change is handled as a system
    // colour change.
    if (event->type() == QEvent::FontChange)
        OnSetFont(logFontOf(font()));
    else if (event->type() == QEvent::PaletteChange)
        OnSysColorChange();
}

void CGridCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Drag and drop is handled entirely by the drop target, which is given this grid.
    m_dropTarget.OnDragEnter(this, event);
}

void CGridCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    m_dropTarget.OnDragOver(this, event);
}

void CGridCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    m_dropTarget.OnDragLeave(this, event);
}

void CGridCtrl::dropEvent(QDropEvent* event)
{
    m_dropTarget.OnDrop(this, event);
}

// --- What the grid asks of its window ---

void CGridCtrl::invalidate(const QRect& rect)
{
    // Rectangles are in viewport coordinates.
    viewport()->update(rect);
}

void CGridCtrl::invalidateAll()
{
    viewport()->update();
}

QSize CGridCtrl::scrollBarExtents() const
{
    // The style's scroll bar width serves for both bars.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return QSize(extent, extent);
}

void CGridCtrl::applyScrollBars(const GridScrollLayout& layout, QPoint position)
{
    // The flag is saved and restored rather than cleared, since followClientSize may already have
    // set it.
    const bool wasInLayout = m_inLayout;
    m_inLayout = true;
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    // The range is set before the value, so a position past the old maximum is not clamped to it.
    vertical->setRange(0, layout.vertMaxPos);
    // Page steps below 1 are raised to 1.
    vertical->setPageStep(std::max(1, layout.vertPage));
    vertical->setValue(position.y());
    horizontal->setRange(0, layout.horzMaxPos);
    horizontal->setPageStep(std::max(1, layout.horzPage));
    horizontal->setValue(position.x());
    // Fixed policies leave it to the grid, not Qt, to decide when a bar shows.
    setVerticalScrollBarPolicy(layout.vertVisible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(layout.horzVisible ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Showing or hiding a bar changes the client area: the grid follows it.
    Viewport().SetClientSize(viewport()->size());
    m_inLayout = wasInLayout;
}

GridEditor* CGridCtrl::createInPlaceEditor(const QRect& rect, unsigned style, unsigned id, int row, int col,
                                           const QString& text, unsigned firstChar)
{
    auto* editor = new CInPlaceEdit(viewport(), rect, style, id, row, col, text, firstChar, this, this);
    // m_editor is a QPointer that turns null once the editor is deleted, so GetInPlaceEditor and
    // the destructor only ever see a live editor.
    m_editor = editor;
    return editor;
}

void CGridCtrl::showTitleTip(const QRect& rect, const QString& text, int xOffset, const QRect& hover,
                             const LOGFONTW* font, COLORREF textColour, COLORREF backColour)
{
    m_titleTip->ShowTip(rect, text, xOffset, &hover, font, textColour, backColour);
}

void CGridCtrl::hideTitleTip()
{
    m_titleTip->HideTip();
}

void CGridCtrl::setCursorShape(GridCursor cursor)
{
    switch (cursor) {
    case GridCursor::SizeWE:
        viewport()->setCursor(Qt::SizeHorCursor);
        break;
    case GridCursor::SizeNS:
        viewport()->setCursor(Qt::SizeVerCursor);
        break;
    case GridCursor::Arrow:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    }
}

void CGridCtrl::setWaitCursor(bool on)
{
    // Qt override cursors stack, so each call with true needs exactly one call with false.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void CGridCtrl::takeKeyboardFocus()
{
    setFocus(Qt::MouseFocusReason);
}

void CGridCtrl::startAutoScrollTimer(int periodMs)
{
    // Periods below 1 ms are raised to 1; starting a running timer restarts it with the new
    // period.
    m_autoScroll.start(std::max(1, periodMs), this);
}

void CGridCtrl::stopAutoScrollTimer()
{
    m_autoScroll.stop();
}

void CGridCtrl::setTrackingLine(const QRect& line)
{
    // Repainting the old rectangle removes the old XOR line, because paintEvent redraws the cells
    // there before it draws the new line.
    viewport()->update(m_trackingLine);
    m_trackingLine = line;
    viewport()->update(m_trackingLine);
}

QPoint CGridCtrl::cursorPosition() const
{
    // While a button is held the grid receives every move, so the last one is where the
    // pointer is.
    return m_lastMousePoint;
}

int CGridCtrl::doDragDrop(const QString& text)
{
    auto* data = new QMimeData;
    // Empty text gives a drag that carries no data.
    if (!text.isEmpty())
        data->setText(text);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // exec blocks until the drop ends. Move or Copy maps to the matching DROPEFFECT value, and
    // anything else to none.
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction);
    if (action == Qt::MoveAction)
        return DROPEFFECT_MOVE;
    if (action == Qt::CopyAction)
        return DROPEFFECT_COPY;
    return DROPEFFECT_NONE;
}

void CGridCtrl::setClipboardText(const QString& text)
{
    QApplication::clipboard()->setText(text);
}

bool CGridCtrl::clipboardText(QString& text) const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Returns false when the clipboard holds nothing or no text, and leaves `text` unchanged.
    if (!data || !data->hasText())
        return false;
    text = data->text();
    return true;
}

void CGridCtrl::moveToNextControl(bool previous)
{
    // Calls the base directly, past this class's override, which would keep focus whenever the
    // grid wants Tab.
    QAbstractScrollArea::focusNextPrevChild(!previous);
}

void CGridCtrl::postCommand()
{
    // Queued, so the owner receives commandPosted after the current mouse handler returns, not
    // during it.
    QMetaObject::invokeMethod(
        this, [this] { emit commandPosted(GetDlgCtrlID()); }, Qt::QueuedConnection);
}
