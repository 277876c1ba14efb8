/*
 * Builds the position test dialog. It holds an RGB editor, an automatic/manual choice, a time
 * field for the automatic scan, an X/Y point for the manual cross, horizontal and vertical
 * checkboxes, and Test/Cancel. applyMode shows either the time or the point, on each mode click
 * and once at the end of construction. OnTest reads every field into a TESTPARAM sent as
 * WM_TEST_POSITION, and reject stops that test.
 */
#include "CSetPositionDlg.h"

#include "MessageIds.h"
#include "RgbEdits.h"
#include "TESTPARAM.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

CSetPositionDlg::CSetPositionDlg(LedTestHost& host, QWidget* parent) : LedTestDialog(host, IDD, parent)
{
    setWindowTitle(QStringLiteral("位置测试"));
    auto* layout = new QGridLayout(this);
    m_rgb = new RgbEdits(this, layout, 0);
    m_mode = addRadios({{IDC_AUTO, QStringLiteral("自动")}, {IDC_MANUAL, QStringLiteral("手动")}});
    layout->addWidget(m_mode->button(0), 2, 0, 1, 2);
    layout->addWidget(m_mode->button(1), 2, 2, 1, 2);
    m_timeLabel = addLabel(IDC_TIME_LABEL, QStringLiteral("时间"));
    m_time = addNumber(IDC_TIME, 0, INT_MAX, 100);
    m_xLabel = addLabel(IDC_X_LABEL, QStringLiteral("X"));
    // X and Y take any int, negatives included, and start at 0. The time stays non-negative, so
    // its unsigned cast in OnTest keeps the value.
    m_x = addNumber(IDC_X, INT_MIN, INT_MAX, 0);
    m_yLabel = addLabel(IDC_Y_LABEL, QStringLiteral("Y"));
    m_y = addNumber(IDC_Y, INT_MIN, INT_MAX, 0);
    layout->addWidget(m_timeLabel, 3, 0);
    layout->addWidget(m_time, 3, 1);
    layout->addWidget(m_xLabel, 3, 2);
    layout->addWidget(m_x, 3, 3);
    layout->addWidget(m_yLabel, 3, 4);
    layout->addWidget(m_y, 3, 5);
    m_horizontal = addCheck(IDC_HORIZONTAL, QStringLiteral("横"));
    m_vertical = addCheck(IDC_VERTICAL, QStringLiteral("竖"));
    layout->addWidget(m_horizontal, 4, 0, 1, 2);
    layout->addWidget(m_vertical, 4, 2, 1, 2);
    QPushButton* test = addTestAndCancel(layout, 5, 2, IDC_TEST, QStringLiteral("测试"));
    localize();

    connect(m_mode, &QButtonGroup::idClicked, this, &CSetPositionDlg::applyMode);
    // The colour is only shown until Test sends it.
    connect(m_rgb, &RgbEdits::swatchClicked, this, [this] {
        if (const auto picked = pickColour(m_rgb->colour()))
            m_rgb->setColour(*picked);
    });
    connect(test, &QPushButton::clicked, this, &CSetPositionDlg::OnTest);
    // Run once so the visible fields match the starting mode before any click.
    applyMode();
}

void CSetPositionDlg::applyMode()
{
    // Only the second radio counts as manual, so no checked radio (-1) is treated as automatic.
    const bool manual = m_mode->checkedId() == 1;
    m_timeLabel->setVisible(!manual);
    m_time->setVisible(!manual);
    for (QWidget* widget : {static_cast<QWidget*>(m_xLabel), static_cast<QWidget*>(m_x),
                            static_cast<QWidget*>(m_yLabel), static_cast<QWidget*>(m_y)})
        widget->setVisible(manual);
}

void CSetPositionDlg::OnTest()
{
    TESTPARAM param;
    param.nKind = TESTPARAM::KindPosition;
    param.clr[0] = m_rgb->colour();
    param.nCount = 1;
    // Time and point are both sent whatever the mode, with the hidden field giving its last value;
    // bFixedPoint tells which one applies.
    param.nElapse = static_cast<std::uint32_t>(m_time->value());
    param.bFixedPoint = m_mode->checkedId() == 1 ? 1 : 0;
    param.ptFixed = POINT{m_x->value(), m_y->value()};
    param.byFlags = static_cast<std::uint8_t>((m_horizontal->isChecked() ? TESTPARAM::FlagHorizontal : 0) |
                                              (m_vertical->isChecked() ? TESTPARAM::FlagVertical : 0));
    sendTest(WM_TEST_POSITION, param);
}

void CSetPositionDlg::reject()
{
    sendStop(WM_TEST_POSITION);
    LedTestDialog::reject();
}
