#pragma once

#include "GridEditor.h"

#include <QLineEdit>

class GridCore;

// The editor that opens over a grid cell. Return, Tab and Escape (which restores the text the
// edit began with), and the arrow and paging keys when the edit began by a key, end it; so
// does losing the focus. At the end it reports its text, row, column and the ending key to
// the grid (GVN_ENDLABELEDIT from IDC_INPLACE_EDIT) and closes; it deletes itself. The text
// widens the editor to the right as it grows, up to the edge of its parent. A child of the
// grid's viewport; the grid pointer is not owned. GUI thread.
class CInPlaceEdit : public QLineEdit, public GridEditor
{
    Q_OBJECT

public:
    // `rect` in the parent's coordinates (right and bottom inside); `style` ES_ alignment;
    // `firstChar` the key that began the edit (VK_LBUTTON for a click, 0 for none).
    CInPlaceEdit(QWidget* parent, const QRect& rect, unsigned style, unsigned id, int row, int col,
                 const QString& initText, unsigned firstChar, GridCore* grid, QWidget* focusOwner);
    ~CInPlaceEdit() override;

    void FinishEdit() override { EndEdit(); }
    void PassChar(unsigned character) override;
    void PasteText() override { paste(); }

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    unsigned GetLastChar() const { return m_nLastChar; }
    // Cuts the editor off its grid (the grid is going away): nothing is reported.
    void Detach() { m_grid = nullptr; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void EndEdit();
    // Types `character` into the editor as a key press would.
    void typeCharacter(unsigned character);
    void leaveTo(unsigned key);
    void widenToText();

    int m_nRow;
    int m_nColumn;
    unsigned m_id;
    QString m_sInitText;
    unsigned m_nLastChar = 0;
    bool m_bExitOnArrows;
    QRect m_Rect;
    GridCore* m_grid;
    QWidget* m_focusOwner;
};
