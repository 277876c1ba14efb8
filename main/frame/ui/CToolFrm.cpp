/*
 * Builds a small widget holding one tool bar of command buttons and routes each button to the
 * program view or its tree form. The constructor only stores the two references and hides the
 * frame. OnCreate then makes one action per entry of kButtons, taking each icon from the given
 * callback or from the style. Each action's triggered signal calls OnCommand with its id, which
 * picks the target. ShowToolBar has an effect only after OnCreate has succeeded.
 */
#include "CToolFrm.h"

#include "CMyToolBar.h"
#include "ProgramTreeWidget.h"
#include "Prompter.h"
#include "TaviscoView.h"

#include <QAction>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Supplies the icons when OnCreate gets no Images callback. kNothing, like any id not listed,
// falls to the default and gets the down arrow.
QIcon styleImage(const QStyle& style, int command)
{
    switch (command) {
    case CToolFrm::kPageMenu:
        return style.standardIcon(QStyle::SP_FileDialogNewFolder);
    case CToolFrm::kWindowMenu:
        return style.standardIcon(QStyle::SP_FileIcon);
    case CToolFrm::kDeleteSelected:
        return style.standardIcon(QStyle::SP_TrashIcon);
    case CToolFrm::kMoveUp:
        return style.standardIcon(QStyle::SP_ArrowUp);
    default:
        return style.standardIcon(QStyle::SP_ArrowDown);
    }
}

} // namespace

CToolFrm::CToolFrm(CTaviscoView& view, ProgramTreeWidget& form, QWidget* parent)
    : QWidget(parent), m_view(view), m_form(form)
{
    setObjectName(QStringLiteral("ToolFrame"));
    hide(); // shown by the view once placed
}

int CToolFrm::OnCreate(const Images& images)
{
    auto* bar = new CMyToolBar(this);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    for (const int id : kButtons) {
        // A null icon from either source stops creation. The bar is deleted together with the
        // actions already added to it, so no half-filled bar stays as a child.
        const QIcon image = images ? images(id) : styleImage(*style(), id);
        if (image.isNull()) {
            delete bar;
            Prompter::instance().message(QStringLiteral("create toolfrm faild!"), QString(),
                                         MessageButtons::Ok, MessageIcon::Warning);
            return -1;
        }
        QAction* button = bar->addAction(image, QString());
        button->setData(id);
        // The id is captured by value, so each action keeps its own command. The frame is the
        // context object, so the connection ends when the frame is destroyed.
        connect(button, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // The layout and m_toolBar are set only after every icon was found, so ShowToolBar before a
    // successful OnCreate does nothing.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    m_toolBar = bar;
    return 0;
}

void CToolFrm::OnCommand(int id)
{
    // The page and window menus go to the tree form, and delete and move-up go to the view.
    switch (id) {
    case kPageMenu:
        m_form.ShowPageMenu();
        break;
    case kWindowMenu:
        m_form.ShowWindowMenu();
        break;
    case kDeleteSelected:
        m_view.DeleteSelected();
        break;
    case kMoveUp:
        m_view.MoveSelectedUp();
        break;
    default:
        break; // the spare button does nothing
    }
}

void CToolFrm::ShowToolBar(bool show)
{
    if (m_toolBar)
        m_toolBar->setVisible(show);
}
