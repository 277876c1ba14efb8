/*
 * Builds a spin box for universes per port (1 to 8, starting at 6), a hint line, and an RGB/RGBW
 * radio pair in a button group, with OK and Cancel. Nothing is copied on OK. Both getters read the
 * widgets directly, so they give the same answer after Cancel and can be read at any time while
 * the dialog exists.
 */
#include "SelectPortUniNumDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

SelectPortUniNumDlg::SelectPortUniNumDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("导出"));
    resize(403, 242);
    m_universes = new QSpinBox;
    m_universes->setObjectName(QStringLiteral("spinBoxPortUniNum"));
    m_universes->setRange(1, 8);
    m_universes->setValue(6);
    // The hint is fixed text; it does not follow the spin box or its range.
    auto* hint =
        new QLabel(QStringLiteral("提示: 4个域最大680点, 5个域最大850点, 6个域最大1020点, 7个域最大1190点, "
                                  "8个域最大1360点"));
    hint->setWordWrap(true);
    auto* rgb = new QRadioButton(QStringLiteral("RGB"));
    rgb->setObjectName(QStringLiteral("radioButton_RGB"));
    rgb->setChecked(true);
    auto* rgbw = new QRadioButton(QStringLiteral("RGBW"));
    rgbw->setObjectName(QStringLiteral("radioButton_RGBW"));
    m_type = new QButtonGroup(this);
    // Ids 0 and 1 are what checkedId() returns. RGB starts checked and the group is exclusive by
    // default, so one of the two ids is always checked.
    m_type->addButton(rgb, 0);
    m_type->addButton(rgbw, 1);
    auto* types = new QHBoxLayout;
    types->addWidget(rgb);
    types->addWidget(rgbw);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("每个端口域数:"), m_universes);
    form->addRow(hint);
    form->addRow(QStringLiteral("灯具类型:"), types);
    form->addRow(buttons);
}

int SelectPortUniNumDlg::universesPerPort() const
{
    return m_universes->value();
}

int SelectPortUniNumDlg::checkedId() const
{
    return m_type->checkedId();
}
