/*
 * Builds the canvas-resize dialog in code. Each axis has a side choice, an add/remove choice and a
 * count. Each choice is an exclusive QButtonGroup whose ids follow the order of its buttons.
 * values reads the checked ids and counts directly from the widgets, so it reflects the controls
 * at the moment of the call.
 */
#include "CanvasResizeDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A radio button's object name and its UTF-8 label.
struct Choice
{
    const char* name;
    const char* text;
};

// A row of exclusive radio buttons with ids 0, 1, ...; the button with `checked` id is on.
QButtonGroup* addChoices(QObject* owner, QGridLayout* grid, int row, std::initializer_list<Choice> choices,
                         int checked)
{
    // The group is parented to the dialog and deleted with it. Because one button starts checked,
    // checkedId stays within the ids given here and not -1.
    auto* group = new QButtonGroup(owner);
    int id = 0;
    for (const Choice& c : choices) {
        auto* button = new QRadioButton(QString::fromUtf8(c.text));
        button->setObjectName(QString::fromLatin1(c.name));
        button->setChecked(id == checked);
        group->addButton(button, id);
        // The id doubles as the grid column, so the choices sit side by side in their row.
        grid->addWidget(button, row, id);
        ++id;
    }
    return group;
}

// A count from 0 to 10000 that starts at 0. A zero count asks for no change on that axis.
QSpinBox* countBox(const char* name)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, 10000);
    box->setValue(0);
    return box;
}

} // namespace

CanvasResizeDialog::CanvasResizeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("画布调整"));
    resize(400, 374);

    auto* horizontal = new QGroupBox(QStringLiteral("水平方向"));
    auto* hGrid = new QGridLayout(horizontal);
    m_hSide =
        addChoices(this, hGrid, 0,
                   {{"radioButton_L", "左侧"}, {"radioButton_R", "右侧"}, {"radioButton_LR", "左右两侧"}}, 1);
    m_hAction = addChoices(this, hGrid, 1, {{"radioButton_H_ADD", "增加"}, {"radioButton_H_DEL", "减少"}}, 0);
    m_columns = countBox("spinBox_H");
    hGrid->addWidget(m_columns, 2, 0);
    hGrid->addWidget(new QLabel(QStringLiteral("列")), 2, 1);

    auto* vertical = new QGroupBox(QStringLiteral("垂直方向"));
    auto* vGrid = new QGridLayout(vertical);
    m_vSide =
        addChoices(this, vGrid, 0,
                   {{"radioButton_T", "顶部"}, {"radioButton_B", "底部"}, {"radioButton_TB", "上面两侧"}}, 1);
    m_vAction = addChoices(this, vGrid, 1, {{"radioButton_V_ADD", "增加"}, {"radioButton_V_DEL", "减少"}}, 0);
    m_rows = countBox("spinBox_V");
    vGrid->addWidget(m_rows, 2, 0);
    vGrid->addWidget(new QLabel(QStringLiteral("行")), 2, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(horizontal);
    layout->addWidget(vertical);
    layout->addWidget(buttons);
}

void CanvasResizeDialog::values(int& hSide, int& hAction, int& columns, int& vSide, int& vAction,
                                int& rows) const
{
    // The ids come straight from the button order, matching the side and action numbering declared
    // in the header.
    hSide = m_hSide->checkedId();
    hAction = m_hAction->checkedId();
    columns = m_columns->value();
    vSide = m_vSide->checkedId();
    vAction = m_vAction->checkedId();
    rows = m_rows->value();
}
