/*
 * Lays out a property panel on a four-column QGridLayout that the constructor installs on the
 * panel. place() fits labels and combo boxes through TextFit before adding them one row high, and
 * fitTexts() narrows the buttons and rewraps the labels again, so it has to run after the texts
 * are set.
 */
#include "PanelGrid.h"

#include "TextFit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int kPanelColumns = 4;
constexpr int kMargin = 3;
constexpr int kHorizontalSpacing = 4;
constexpr int kVerticalSpacing = 3;

} // namespace

PanelGrid::PanelGrid(QWidget* panel) : m_panel(panel), m_grid(new QGridLayout(panel))
{
    m_grid->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    m_grid->setHorizontalSpacing(kHorizontalSpacing);
    m_grid->setVerticalSpacing(kVerticalSpacing);
    // Labels keep their width; the fields take what is left.
    for (int column = 0; column < kPanelColumns; ++column)
        m_grid->setColumnStretch(column, column % 2);
}

void PanelGrid::place(QWidget* control, int row, int column, int span)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        TextFit::wrapWords(label);
    else if (auto* list = qobject_cast<QComboBox*>(control))
        TextFit::narrowList(list);
    m_grid->addWidget(control, row, column, 1, span);
}

void PanelGrid::place(QLayout* layout, int row, int column, int span)
{
    m_grid->addLayout(layout, row, column, 1, span);
}

void PanelGrid::fitTexts()
{
    TextFit::narrowButtonsToText(m_panel);
    // Only direct children with word wrap on are rewrapped; labels inside nested widgets are left
    // alone.
    for (QLabel* label : m_panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->wordWrap())
            TextFit::wrapWords(label);
}
