#include "ProgramTreeWidget.h"

#include "TaviscoView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {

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

ProgramTreeWidget::ProgramTreeWidget(CTaviscoView& view, QWidget* parent) : QWidget(parent), m_view(view)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    // The tool frame's image buttons: page menu, window menu, delete, up.
    const struct
    {
        const char* name;
        QStyle::StandardPixmap icon;
        std::function<void()> run;
    } buttons[] = {
        {"PageButton", QStyle::SP_FileDialogNewFolder, [this] { ShowPageMenu(); }},
        {"WindowButton", QStyle::SP_FileIcon, [this] { ShowWindowMenu(); }},
        {"DeleteButton", QStyle::SP_TrashIcon, [this] { m_view.DeleteSelected(); }},
        {"UpButton", QStyle::SP_ArrowUp, [this] { m_view.MoveSelectedUp(); }},
    };
    for (const auto& button : buttons) {
        auto* tool = new QToolButton(this);
        tool->setIcon(style()->standardIcon(button.icon));
        tool->setObjectName(QLatin1String(button.name));
        connect(tool, &QToolButton::clicked, this, button.run);
        tools->addWidget(tool);
    }
    left->addLayout(tools);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("ProgramTree"));
    m_tree->header()->hide();
    m_tree->setModel(&view.tree());
    m_tree->setSelectionModel(&view.selection());
    connect(&view.tree(), &QStandardItemModel::rowsInserted, m_tree, [this](const QModelIndex& parent) {
        if (parent.isValid())
            m_tree->expand(parent);
    });
    left->addWidget(m_tree);
    layout->addLayout(left);
    m_placeholder = new QLabel(this);
    m_placeholder->setMinimumSize(347, 324);
    layout->addWidget(m_placeholder, 1);
}

void ProgramTreeWidget::setPanelArea(QWidget* area)
{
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
    menu.exec(mapToGlobal(QPoint(80, 50)));
}

void ProgramTreeWidget::ShowWindowMenu()
{
    QMenu menu(this);
    fillMenu(menu, CTaviscoView::WindowMenu(), m_view);
    menu.exec(mapToGlobal(QPoint(100, 50)));
}
