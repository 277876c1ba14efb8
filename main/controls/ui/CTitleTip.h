#pragma once

#include "Colour.h"
#include "LogFont.h"
#include "WinTypes.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

// The borderless pop-up that shows the whole text of a cell whose text is clipped, over the
// cell. It hides when the pointer leaves the hover rectangle or a key is pressed; clicks on
// it go on to the window below it (two quick left clicks as a double click). Created by the
// grid with the grid as its Qt parent, hidden rather than destroyed between shows. GUI thread.
class CTitleTip : public QWidget
{
    Q_OBJECT

public:
    explicit CTitleTip(QWidget* parent);
    ~CTitleTip() override;

    virtual BOOL Create(QWidget* parentWnd);
    // `rect` and `hover` in the parent's client coordinates; a null font takes the parent's.
    void ShowTip(const QRect& rect, const QString& text, int xOffset = 0, const QRect* hover = nullptr,
                 const LOGFONTW* font = nullptr, COLORREF textColour = 0xFF000000u,
                 COLORREF backColour = 0xFF000000u);
    void HideTip();
    virtual BOOL DestroyWindow();

    QString text() const { return m_text; }
    QRect hoverRect() const { return m_rectHover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* windowBelow(QPoint global) const;

    QWidget* m_pParentWnd = nullptr;
    QRect m_rectHover; // screen coordinates
    QString m_text;
    QFont m_font;
    COLORREF m_textColour = 0xFF000000u;
    COLORREF m_backColour = 0xFF000000u;
    QElapsedTimer m_lastClick;
    int m_dblClickTime;
    bool m_bCreated = false;
    QPointer<QWidget> m_pressTarget;
};
