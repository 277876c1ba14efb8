/*
 * Builds the single-dot channel test dialog. Three rows each pair a point edit with a colour
 * button that starts from the shared test state. Test copies the zone, the 0-based channel and the
 * three 0-based points into that state and repaints the output. Closing clears the dot flags
 * before the dialog goes.
 */
#include "CTestChlDotDlg.h"

#include "CColorButton.h"
#include "LedTestHost.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

CTestChlDotDlg::CTestChlDotDlg(LedTestHost& host, QWidget* parent) : ChannelTestDialog(host, IDD, parent)
{
    setWindowTitle(QStringLiteral("通道单点测试"));
    auto* layout = new QGridLayout(this);
    placeZoneAndChannel(layout);
    const struct
    {
        int edit;
        int label;
        int colour;
        const char16_t* text;
    } points[3] = {{IDC_POINT1, IDC_POINT1_LABEL, IDC_COLOUR1, u"点1："},
                   {IDC_POINT2, IDC_POINT2_LABEL, IDC_COLOUR2, u"点2："},
                   {IDC_POINT3, IDC_POINT3_LABEL, IDC_COLOUR3, u"点3："}};
    const TESTSTATE& initial = host.testState();
    for (int k = 0; k < 3; ++k) {
        // The defaults k + 1 start the three points at lamps 1, 2 and 3.
        m_points[k] = addNumber(points[k].edit, 0, INT_MAX, k + 1);
        m_colours[k] = addColourButton(points[k].colour, initial.m_clrTestPoint[k]);
        layout->addWidget(addLabel(points[k].label, QString::fromUtf16(points[k].text)), k + 1, 0);
        layout->addWidget(m_points[k], k + 1, 1);
        layout->addWidget(m_colours[k], k + 1, 2);
        // The new colour shows at once, also while the test is on the screen.
        connect(m_colours[k], &QAbstractButton::clicked, this, [this, k] {
            TESTSTATE& state = this->host().testState();
            // When no colour comes back, the state and the button keep their old colour.
            if (const auto picked = pickColour(state.m_clrTestPoint[k])) {
                state.m_clrTestPoint[k] = *picked;
                m_colours[k]->SetColor(*picked);
                this->host().refreshOutput();
            }
        });
    }
    QPushButton* test = addTestAndCancel(layout, 4, 2, IDC_TEST, QStringLiteral("测试"));
    localize();
    InitZoneList();

    connect(test, &QPushButton::clicked, this, &CTestChlDotDlg::OnTest);
}

void CTestChlDotDlg::OnTest()
{
    TESTSTATE& test = host().testState();
    test.m_nTestZone = zone();
    // The edit counts channels from 1 and the state from 0, so channel 1 is stored as 0.
    test.m_nTestChannel = channel() - 1;
    for (int k = 0; k < 3; ++k)
        test.m_nTestPoint[k] = m_points[k]->value() - 1;
    host().refreshOutput();
}

void CTestChlDotDlg::showEvent(QShowEvent* event)
{
    const TESTSTATE& test = host().testState();
    for (int k = 0; k < 3; ++k)
        m_colours[k]->SetColor(test.m_clrTestPoint[k]);
    ChannelTestDialog::showEvent(event);
}

void CTestChlDotDlg::reject()
{
    TESTSTATE& test = host().testState();
    // Both dot flags are cleared before the repaint, so the output stops showing the test points
    // when the dialog closes.
    test.m_bShowDots = 0;
    test.m_bDotTest = 0;
    host().refreshOutput();
    ChannelTestDialog::reject();
}
