#pragma once

#include <QWidget>

#include <functional>

class CDockStatic;
class CTaviscoView;
class QLabel;
class QTabBar;
class QTreeView;
class TreeImageList;

// The program view's form (form 101): the tree of pages and windows, the dock static that
// carries the view's tool frame (its page, window, delete and up buttons), and the tab over
// the place of the property panels. GUI thread only; the view outlives it.
class ProgramTreeWidget : public QWidget
{
    Q_OBJECT
public:
    // Makes the tool frame as a hidden child of `parent` for this form, or returns null.
    using ToolFrameMaker = std::function<QWidget*(ProgramTreeWidget& form, QWidget* parent)>;

    explicit ProgramTreeWidget(CTaviscoView& view, const ToolFrameMaker& makeToolFrame = ToolFrameMaker(),
                               QWidget* parent = nullptr);

    // The form's resource id and the control ids of its controls.
    enum Control
    {
        FormId = 101,
        IDC_TREE = 1001,
        IDC_DOCK = 1054,
        IDC_TAB = 1056,
        IDC_PLACEHOLDER = 1192,
    };

    QTreeView* tree() const { return m_tree; }
    CDockStatic* dockStatic() const { return m_dock; }
    QTabBar* tabs() const { return m_tabs; }
    // The tree's images; null before the first update.
    TreeImageList* treeImages() const { return m_images; }
    // The view's first update of its form: translated as form 101, the one tab ("IS_PROGRAM"),
    // the tree's image list, and the tool frame shown.
    void OnInitialUpdate();
    // The tool frame goes to its place beside the dock static and shows.
    void ShowToolFrame();
    // Puts `area` (the property panels) where the placeholder stood; the form owns it then.
    void setPanelArea(QWidget* area);
    void ShowPageMenu();
    void ShowWindowMenu();

private:
    CTaviscoView& m_view;
    QTreeView* m_tree = nullptr;
    CDockStatic* m_dock = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_placeholder = nullptr;
    TreeImageList* m_images = nullptr; // Qt child of the tree
};
