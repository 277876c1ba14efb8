#pragma once

#include "Colour.h"
#include "Message.h"
#include "WinTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

class CGridDefaultCell;
class Font;
class GridCore;
class GridEditor;
class QPainter;

// One cell of a grid: the state word, and the operations every kind of cell offers. The
// base keeps only the state; CGridCell adds the values. Rectangles handed to a cell are in
// the grid's client coordinates with the right and bottom edges inside the cell. GUI thread.
class CGridCellBase
{
public:
    CGridCellBase() = default;
    CGridCellBase(const CGridCellBase&) = delete;
    virtual ~CGridCellBase() = default;

    virtual void SetText(const QString& text) = 0;
    virtual void SetImage(int image) = 0;
    virtual void SetData(LParam data) = 0;
    virtual void SetState(std::uint32_t state) { m_nState = state; }
    virtual void SetFormat(std::uint32_t format) = 0;
    virtual void SetTextColour(COLORREF colour) = 0;
    virtual void SetBackColour(COLORREF colour) = 0;
    // A font of its own (copied), or none to take the default cell's again.
    virtual void SetFont(const LOGFONTW* font) = 0;
    virtual void SetMargin(unsigned margin) = 0;
    virtual void SetOwner(GridCore* grid) = 0;
    virtual void SetPosition(int row, int col);

    virtual QString GetText() const = 0;
    virtual QString GetTooltipText() const { return GetText(); }
    virtual int GetImage() const = 0;
    virtual LParam GetData() const = 0;
    virtual std::uint32_t GetState() const { return m_nState; }
    virtual std::uint32_t GetFormat() const = 0;
    virtual COLORREF GetTextColour() const = 0;
    virtual COLORREF GetBackColour() const = 0;
    virtual const LOGFONTW* GetFont() const = 0;
    virtual std::shared_ptr<const Font> GetGdiFont() const = 0;
    virtual GridCore* GetOwner() const = 0;
    virtual GridEditor* GetEditor() const = 0;
    virtual unsigned GetMargin() const = 0;
    virtual CGridDefaultCell* FindDefaultCell() const;
    virtual BOOL UsesDefaultFont() const = 0;
    virtual BOOL IsEditing() const = 0;

    virtual BOOL IsFocused() const;
    virtual BOOL IsFixed() const;
    virtual BOOL InFixedColumn() const;
    virtual BOOL InFixedRow() const;
    virtual BOOL IsSelected() const;
    virtual BOOL IsReadOnly() const;
    virtual BOOL IsModified() const;
    virtual BOOL IsDropTarget() const;

    // Copies another cell's values through its getters and this cell's setters.
    virtual CGridCellBase& operator=(const CGridCellBase& cell);
    virtual void Reset() { m_nState = 0; }

    virtual BOOL Draw(QPainter* painter, int row, int col, QRect rect, BOOL eraseBackground = 1);
    virtual BOOL GetTextArea(QRect* rect);
    virtual BOOL GetTooltipRect(QRect* rect) { return GetTextArea(rect); }
    virtual QSize MeasureText(const QString& text, QPainter* painter = nullptr);
    virtual QSize MeasureCell(QPainter* painter);

    virtual BOOL BeginEdit(int row, int col, QRect rect, QPoint point, unsigned id, unsigned nChar);
    virtual BOOL AcceptEditText(const QString&) { return 1; }
    virtual void StopEdit() {}
    virtual void EditingEnded() {}

    virtual void MouseMoved(QPoint) {}
    virtual void Clicked(QPoint) {}
    virtual void ButtonPressed(QPoint) {}
    virtual void RightClicked(QPoint) {}
    virtual void DoubleClicked(QPoint) {}
    virtual BOOL SetCursorShape();

protected:
    std::uint32_t m_nState = 0;

private:
    void drawSortMark(QPainter& painter, QRect& textRect, const Font* font, int row, int col) const;
};
