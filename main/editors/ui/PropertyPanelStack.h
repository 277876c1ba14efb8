#pragma once

#include "PanelHooks.h"
#include "PanelSet.h"

#include <QStackedWidget>
#include <QStringList>

#include <map>

class CProgramPageDlg;
class PropertyPanel;
class QLabel;

// The place beside the program tree: the placeholder picture or one property panel at a
// time. It creates the panels once and keeps them while it lives; a panel's contents
// survive between selections and are loaded again on each. GUI thread only; the view and
// its previews outlive it.
class PropertyPanelStack : public QStackedWidget, public PanelSet
{
    Q_OBJECT
public:
    PropertyPanelStack(PanelView& view, ViewPreviews& previews, PanelHooks hooks, QWidget* parent = nullptr);
    ~PropertyPanelStack() override;

    // The page panel (kind 1) or the panel of a window kind; nullptr for a kind without one.
    QWidget* panel(int kind) const;
    CProgramPageDlg* pagePanel() const { return m_page; }
    PropertyPanel* windowPanel(int kind) const;
    int shownKind() const { return m_shown; }
    PanelContext& context() { return m_context; }
    // The page and table editors still open write what they show into their files (before
    // the program is saved); why one could not, one line each.
    QStringList writeOpenEditors();

    // PanelSet
    void showPanel(int kind) override;
    void syncPageData(int page, bool save) override;
    void syncWindowData(int kind, int page, int window, int item, bool save) override;
    void previewWindow(int kind, int page, int window) override;
    void refreshPosition(int kind, int page, int window) override;

private:
    void addPanel(int kind, QWidget* panel);

    PanelContext m_context;
    QLabel* m_placeholder = nullptr;
    CProgramPageDlg* m_page = nullptr;
    std::map<int, PropertyPanel*> m_windowPanels;
    std::map<int, QWidget*> m_pages; // kind -> the stack's page that shows it
    int m_shown = 0;
};
