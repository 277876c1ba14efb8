#pragma once

#include "CGridDropTarget.h"
#include "GridCore.h"
#include "WindowStyles.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>

class CInPlaceEdit;
class CTitleTip;

// The grid control's window: a scroll area that paints the grid's cells itself and feeds
// its mouse, key, wheel, scroll, size, font and colour events to the grid (GridCore, whose
// operations it offers). It carries out what the grid asks: scroll bars, repaints, cursors,
// the in-place editor, the title tip, drags and the clipboard (text form). Construct it with
// its counts, then Create it in its parent, which owns it from then on. GUI thread.
class CGridCtrl : public QAbstractScrollArea, public GridCore, private GridWindow
{
    Q_OBJECT

public:
    explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;

    // Places the grid in `parent` at `rect` (parent coordinates) with control id `id`;
    // WS_VISIBLE shows it.
    BOOL Create(const RECT& rect, QWidget* parent, unsigned id,
                std::uint32_t style = WS_CHILD | WS_TABSTOP | WS_VISIBLE);

    CTitleTip* GetTitleTip() const { return m_titleTip; }
    CGridDropTarget& GetDropTarget() { return m_dropTarget; }
    // The open in-place editor, or null.
    CInPlaceEdit* GetInPlaceEditor() const;

signals:
    // The grid was clicked (posted to the owner after every left-button release on a cell).
    void commandPosted(unsigned id);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // GridWindow
    void invalidate(const QRect& rect) override;
    void invalidateAll() override;
    QSize scrollBarExtents() const override;
    void applyScrollBars(const GridScrollLayout& layout, QPoint position) override;
    GridEditor* createInPlaceEditor(const QRect& rect, unsigned style, unsigned id, int row, int col,
                                    const QString& text, unsigned firstChar) override;
    void showTitleTip(const QRect& rect, const QString& text, int xOffset, const QRect& hover,
                      const LOGFONTW* font, COLORREF textColour, COLORREF backColour) override;
    void hideTitleTip() override;
    void setCursorShape(GridCursor cursor) override;
    void setWaitCursor(bool on) override;
    void takeKeyboardFocus() override;
    void startAutoScrollTimer(int periodMs) override;
    void stopAutoScrollTimer() override;
    void setTrackingLine(const QRect& line) override;
    QPoint cursorPosition() const override;
    int doDragDrop(const QString& text) override;
    void setClipboardText(const QString& text) override;
    bool clipboardText(QString& text) const override;
    void moveToNextControl(bool previous) override;
    void postCommand() override;

    void onScrollAction(int bar, int action);
    void followClientSize();

    CTitleTip* m_titleTip = nullptr; // a window of its own, owned as a Qt child of the grid
    QPointer<CInPlaceEdit> m_editor;
    CGridDropTarget m_dropTarget;
    QBasicTimer m_autoScroll;
    QRect m_trackingLine;
    QPoint m_lastMousePoint;
    bool m_inLayout = false;
};
