#pragma once

#include <QWidget>

#include <functional>

class CDockStatic;
class CTaviscoView;
class QLabel;
class QTreeView;

// The program view's form: the tree of pages and windows, the dock static that carries the
// view's tool frame (its page, window, delete and up buttons) and the place of the property
// panels. GUI thread only; the view outlives it.
class ProgramTreeWidget : public QWidget
{
    Q_OBJECT
public:
    // Makes the tool frame as a hidden child of `parent` for this form, or returns null.
    using ToolFrameMaker = std::function<QWidget*(ProgramTreeWidget& form, QWidget* parent)>;

    explicit ProgramTreeWidget(CTaviscoView& view, const ToolFrameMaker& makeToolFrame = ToolFrameMaker(),
                               QWidget* parent = nullptr);

    QTreeView* tree() const { return m_tree; }
    CDockStatic* dockStatic() const { return m_dock; }
    // The view's first update: the tool frame goes to its place beside the dock static and
    // shows.
    void ShowToolFrame();
    // Puts `area` (the property panels) where the placeholder stood; the form owns it then.
    void setPanelArea(QWidget* area);
    void ShowPageMenu();
    void ShowWindowMenu();

private:
    CTaviscoView& m_view;
    QTreeView* m_tree = nullptr;
    CDockStatic* m_dock = nullptr;
    QLabel* m_placeholder = nullptr;
};
