/*
 * Builds the program view's form as two columns. The left column holds the dock static, a fixed
 * gap and the tree, which uses the view's own model and selection. The right column holds the tab
 * bar above a placeholder label. The constructor only lays these out. OnInitialUpdate then
 * translates the form, adds the tab and installs the image delegate, and setPanelArea later swaps
 * the placeholder for the property panels. The two menu methods build popup menus from the view's
 * entry lists and send the chosen entry's id back to the view's OnCommand.
 */
#include "ProgramTreeWidget.h"

#include "CDockStatic.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "TaviscoView.h"
#include "TreeImageList.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The dock static's size: its tool frame (62, 24) to (size + (45, 28)) in the form holds the
// five buttons of the tool bar.
constexpr QSize kDockSize(168, 24);
constexpr int kToolFrameClearance = 16;

// Each entry becomes an action that holds its own id by value. The view is the connection's
// context object, so the connection ends when the view is destroyed.
void fillMenu(QMenu& menu, const std::vector<CTaviscoView::MenuEntry>& entries, CTaviscoView& view)
{
    for (const CTaviscoView::MenuEntry& entry : entries) {
        QAction* action = menu.addAction(entry.text);
        action->setEnabled(entry.enabled);
        const int id = entry.id;
        QObject::connect(action, &QAction::triggered, &view, [&view, id] { view.OnCommand(id); });
    }
}

} // namespace

ProgramTreeWidget::ProgramTreeWidget(CTaviscoView& view, const ToolFrameMaker& makeToolFrame, QWidget* parent)
    : QWidget(parent), m_view(view)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    CDockStatic::ToolFrameMaker maker;
    // With no maker given, the dock static gets an empty one. Otherwise the wrapper passes this
    // form along with the dock widget.
    if (makeToolFrame)
        maker = [this, makeToolFrame](QWidget* dock) { return makeToolFrame(*this, dock); };
    m_dock = new CDockStatic(maker, this);
    m_dock->setObjectName(QStringLiteral("DockStatic"));
    setControlId(m_dock, IDC_DOCK);
    m_dock->setFixedSize(kDockSize);
    left->addWidget(m_dock);
    // The tool frame hangs below and right of the static; the tree starts under it.
    left->addSpacing(kToolFrameClearance);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("ProgramTree"));
    setControlId(m_tree, IDC_TREE);
    m_tree->header()->hide();
    m_tree->setModel(&view.tree());
    m_tree->setSelectionModel(&view.selection());
    // Children inserted under a page expand that page, so a new window shows at once. Rows added
    // at the root are not expanded.
    connect(&view.tree(), &QStandardItemModel::rowsInserted, m_tree, [this](const QModelIndex& parent) {
        if (parent.isValid())
            m_tree->expand(parent);
    });
    left->addWidget(m_tree);
    // Stretch index 2 is the tree, after the dock (0) and the spacing (1), so only the tree takes
    // the column's spare height.
    left->setStretch(2, 1);
    layout->addLayout(left);
    // The tab heads the place of the property panels; it gets its one tab at the first update.
    auto* right = new QVBoxLayout;
    m_tabs = new QTabBar(this);
    setControlId(m_tabs, IDC_TAB);
    m_tabs->setDrawBase(false);
    right->addWidget(m_tabs);
    m_placeholder = new QLabel(this);
    setControlId(m_placeholder, IDC_PLACEHOLDER);
    m_placeholder->setMinimumSize(347, 324);
    right->addWidget(m_placeholder, 1);
    layout->addLayout(right, 1);
}

void ProgramTreeWidget::OnInitialUpdate()
{
    LocalizeFormView(this, FormId);
    // These checks keep a second call from adding another tab or another delegate.
    if (m_tabs->count() == 0)
        m_tabs->addTab(GetLanguageString(QStringLiteral("IS_PROGRAM")));
    if (!m_images) {
        m_images = new TreeImageList(m_tree);
        m_tree->setItemDelegate(m_images);
        m_tree->setIconSize(QSize(TreeImageList::kImageWidth, TreeImageList::kImageWidth));
    }
    ShowToolFrame();
}

void ProgramTreeWidget::ShowToolFrame()
{
    // The frame is placed first, then shown and raised above its siblings. GetToolFrm is null when
    // no maker made a frame.
    m_dock->PlaceToolFrame();
    if (QWidget* frame = m_dock->GetToolFrm()) {
        frame->show();
        frame->raise();
    }
}

void ProgramTreeWidget::setPanelArea(QWidget* area)
{
    // The first swap deletes the placeholder, so any later call does nothing.
    if (!area || !m_placeholder)
        return;
    // The layout gives up the placeholder's item, which is ours to delete.
    std::unique_ptr<QLayoutItem> replaced(layout()->replaceWidget(m_placeholder, area));
    delete m_placeholder;
    m_placeholder = nullptr;
    area->setParent(this);
}

void ProgramTreeWidget::ShowPageMenu()
{
    QMenu menu(this);
    fillMenu(menu, CTaviscoView::PageMenu(), m_view);
    // exec blocks until an entry is chosen or the menu is dismissed, and the menu on the stack is
    // destroyed afterwards.
    menu.exec(mapToGlobal(QPoint(80, 50)));
}

void ProgramTreeWidget::ShowWindowMenu()
{
    QMenu menu(this);
    fillMenu(menu, CTaviscoView::WindowMenu(), m_view);
    menu.exec(mapToGlobal(QPoint(100, 50)));
}
