/*
 * Fills a QStandardItemModel that the view owns for its whole life: each control row holds port
 * rows whose second column shows a count. buildTree clears and refills the tree, appendControls
 * adds rows at the end, and setPortCount writes one count. The view is read-only, selects whole
 * rows and takes no focus.
 */
#include "myTreeView.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// QStandardItemModel::clear drops the header labels too, so buildTree sets them again after each
// clear.
void setHeaders(QStandardItemModel* model)
{
    model->setHorizontalHeaderLabels({QStringLiteral("控制器/端口"), QStringLiteral("点数")});
}

} // namespace

myTreeView::myTreeView(QWidget* parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setHeaders(m_model);
    setModel(m_model);
    header()->setDefaultSectionSize(100);
    header()->setDefaultAlignment(Qt::AlignCenter);
    header()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAlternatingRowColors(true);
    setFocusPolicy(Qt::NoFocus);
}

void myTreeView::appendControl(int nPorts)
{
    // Numbered from the current row count, so with 2 controls the next one is number 3.
    auto* control = new QStandardItem(QStringLiteral("控制器%1").arg(m_model->rowCount() + 1));
    for (int port = 1; port <= nPorts; ++port)
        control->appendRow(
            {new QStandardItem(QStringLiteral("端口%1").arg(port)), new QStandardItem(QStringLiteral("0"))});
    // The control row's second column is an empty item.
    m_model->appendRow({control, new QStandardItem()});
}

void myTreeView::buildTree(int nControls, int nPorts)
{
    m_model->clear();
    setHeaders(m_model);
    for (int c = 0; c < nControls; ++c)
        appendControl(nPorts);
    if (m_model->rowCount() > 0)
        expand(m_model->index(0, 0));
}

void myTreeView::appendControls(int count, int nPorts)
{
    for (int c = 0; c < count; ++c)
        appendControl(nPorts);
}

void myTreeView::setPortCount(int controlIndex, int portIndex, const QString& text)
{
    QStandardItem* control = m_model->item(controlIndex, 0);
    // A missing control row or an out-of-range port row is ignored.
    if (!control || portIndex < 0 || portIndex >= control->rowCount())
        return;
    if (QStandardItem* count = control->child(portIndex, 1))
        count->setText(text);
}
