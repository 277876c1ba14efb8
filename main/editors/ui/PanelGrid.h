#pragma once

class QGridLayout;
class QLayout;
class QWidget;

// The layout all property panels share: rows of four columns, label | field | label | field.
// The label columns are as wide as their texts need (a label wraps its words when the panel
// is narrow), the field columns share the width left, lists narrow to a few characters and
// buttons to their texts, so that a panel fits its 352-pixel place beside the program tree in
// every language. The layout belongs to the panel (Qt parent). GUI thread only.
class PanelGrid
{
public:
    explicit PanelGrid(QWidget* panel);

    QGridLayout& layout() { return *m_grid; }
    // Places `control` in `row` from `column` over `span` columns, fitted as its kind allows.
    void place(QWidget* control, int row, int column, int span = 1);
    void place(QLayout* layout, int row, int column, int span = 1);
    // Narrows the panel's buttons and labels to their texts; again after every translation.
    void fitTexts();

private:
    QWidget* m_panel;
    QGridLayout* m_grid;
};
