/*
 * Builds the grid test dialog, with four colour swatches (three line colours and a background), a
 * colour-change choice, dwell and spacing spin boxes, four line-direction checkboxes and
 * Test/Cancel. The swatch colours live in m_colours and change only through the picker. OnTest
 * reads them together with the widget values into a TESTPARAM sent as WM_TEST_GRID, and reject
 * stops that test.
 */
#include "CSetGridDlg.h"

#include "CColorButton.h"
#include "MessageIds.h"
#include "TESTPARAM.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

CSetGridDlg::CSetGridDlg(LedTestHost& host, QWidget* parent) : LedTestDialog(host, IDD, parent)
{
    setWindowTitle(QStringLiteral("网络"));
    auto* layout = new QGridLayout(this);
    const int swatchIds[4] = {IDC_COLOUR1, IDC_COLOUR2, IDC_COLOUR3, IDC_BACKGROUND};
    for (int i = 0; i < 4; ++i) {
        CColorButton* swatch = addColourButton(swatchIds[i], m_colours[i]);
        layout->addWidget(swatch, 0, i);
        // The picker starts at black; OK keeps the colour for the next Test.
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch, i] {
            // A cancelled pick leaves both the stored colour and the swatch unchanged.
            if (const auto picked = pickColour(0)) {
                m_colours[i] = *picked;
                swatch->SetColor(*picked);
            }
        });
    }
    layout->addWidget(addLabel(IDC_CHANGE_LABEL, QStringLiteral("顏色变幻")), 1, 0);
    m_change = addRadios({{IDC_NO_CHANGE, QStringLiteral("不变幻")},
                          {IDC_TWO_COLOURS, QStringLiteral("双色变幻")},
                          {IDC_THREE_COLOURS, QStringLiteral("三色变幻")}});
    for (int i = 0; i < 3; ++i)
        layout->addWidget(m_change->button(i), 1, i + 1);
    // Dwell starts at 100 and spacing at 10, and both are kept non-negative, so the unsigned cast
    // of the dwell in OnTest keeps its value.
    m_dwell = addLabelledNumber(layout, 2, 0, {IDC_DWELL_LABEL, QStringLiteral("停留时间:")}, IDC_DWELL, 0,
                                INT_MAX, 100);
    m_spacing = addLabelledNumber(layout, 2, 2, {IDC_SPACING_LABEL, QStringLiteral("间距：")}, IDC_SPACING, 0,
                                  INT_MAX, 10);
    const std::pair<int, QString> lines[4] = {{IDC_HORIZONTAL, QStringLiteral("横线")},
                                              {IDC_VERTICAL, QStringLiteral("竖线")},
                                              {IDC_LEFT_DIAGONAL, QStringLiteral("左斜线")},
                                              {IDC_RIGHT_DIAGONAL, QStringLiteral("右斜线")}};
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = addCheck(lines[i].first, lines[i].second);
        layout->addWidget(m_lines[i], 3, i);
    }
    QPushButton* test = addTestAndCancel(layout, 4, 2, IDC_TEST, QStringLiteral("测试"));
    localize();

    connect(test, &QPushButton::clicked, this, &CSetGridDlg::OnTest);
}

void CSetGridDlg::OnTest()
{
    TESTPARAM param;
    param.nKind = TESTPARAM::KindGrid;
    // All four colours are always sent, with the background in clr[3], whatever change is chosen.
    for (int i = 0; i < 4; ++i)
        param.clr[i] = m_colours[i];
    // This is the radio index plus one: 不变幻 gives 1, 双色变幻 gives 2 and 三色变幻 gives 3.
    param.nCount = m_change->checkedId() + 1;
    param.nSpacing = m_spacing->value();
    param.nElapse = static_cast<std::uint32_t>(m_dwell->value());
    // Bit i follows checkbox i in the order horizontal, vertical, left diagonal, right diagonal,
    // so horizontal plus right diagonal gives 1 | 8 = 9.
    std::uint8_t flags = 0;
    for (int i = 0; i < 4; ++i)
        if (m_lines[i]->isChecked())
            flags |= static_cast<std::uint8_t>(1u << i);
    param.byFlags = flags;
    sendTest(WM_TEST_GRID, param);
}

void CSetGridDlg::reject()
{
    sendStop(WM_TEST_GRID);
    LedTestDialog::reject();
}
