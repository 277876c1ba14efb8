#include "CToolFrm.h"

#include "CMyToolBar.h"

#include <QAction>
#include <QStyle>
#include <QVBoxLayout>

CToolFrm::CToolFrm(QWidget* parent) : QWidget(parent, Qt::Tool), m_toolBar(new CMyToolBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    const struct
    {
        int id;
        QStyle::StandardPixmap icon;
    } buttons[] = {
        {kPageMenu, QStyle::SP_FileDialogNewFolder}, {kWindowMenu, QStyle::SP_FileIcon},
        {kDeleteSelected, QStyle::SP_TrashIcon},     {kMoveUp, QStyle::SP_ArrowUp},
        {kNothing, QStyle::SP_ArrowDown},
    };
    for (const auto& button : buttons) {
        QAction* action = m_toolBar->addAction(style()->standardIcon(button.icon), QString());
        action->setData(button.id);
        const int id = button.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (id != kNothing)
                emit command(id);
        });
    }
}

void CToolFrm::ShowToolBar(bool show)
{
    m_toolBar->setVisible(show);
}
