#pragma once

#include <QWidget>

class CTaviscoView;
class QLabel;
class QTreeView;

// The program view's form: the tree of pages and windows with its tool buttons (page,
// window, delete, up) and the place of the property panels. GUI thread only; the view
// outlives it.
class ProgramTreeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ProgramTreeWidget(CTaviscoView& view, QWidget* parent = nullptr);

    QTreeView* tree() const { return m_tree; }
    // Puts `area` (the property panels) where the placeholder stood; the form owns it then.
    void setPanelArea(QWidget* area);
    void ShowPageMenu();
    void ShowWindowMenu();

private:
    CTaviscoView& m_view;
    QTreeView* m_tree = nullptr;
    QLabel* m_placeholder = nullptr;
};
