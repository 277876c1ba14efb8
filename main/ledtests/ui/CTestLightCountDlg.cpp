/*
 * Runs two channel tests from one dialog. The count test stops any order run, then writes the
 * zone, the 0-based channel and the group size into the test state with the lamp-count flag on.
 * The order test clears the other flags and starts the timer at the dwell period. Each tick
 * advances the displayed channel, wrapping within the selected zone, and copies it to the channel
 * edit. Stop only halts the timer; closing also clears the flags.
 */
#include "CTestLightCountDlg.h"

#include "LedTestHost.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

namespace {
// Upper bound for the group size. The edit itself allows up to INT_MAX, so the handler below
// resets 0 and anything from 10001 up to 1.
constexpr int kMaxGroup = 10000;
}

CTestLightCountDlg::CTestLightCountDlg(LedTestHost& host, QWidget* parent)
    : ChannelTestDialog(host, IDD, parent), m_timer([this] { OnTick(); })
{
    setWindowTitle(QStringLiteral("测试灯具数目"));
    auto* layout = new QGridLayout(this);
    placeZoneAndChannel(layout);
    m_group = addLabelledNumber(layout, 1, 0, {IDC_GROUP_LABEL, QStringLiteral("灯具点数：")}, IDC_GROUP, 0,
                                INT_MAX, 8);
    m_dwell = addLabelledNumber(layout, 1, 2, {IDC_DWELL_LABEL, QStringLiteral("停留时间：")}, IDC_DWELL, 0,
                                INT_MAX, 1000);
    m_order = addRadios(
        {{IDC_ONE_BY_ONE, QStringLiteral("逐个通道")}, {IDC_ACCUMULATE, QStringLiteral("通道递增")}});
    layout->addWidget(m_order->button(0), 2, 0, 1, 2);
    layout->addWidget(m_order->button(1), 2, 2, 1, 2);
    QPushButton* count = addButton(IDC_COUNT_TEST, QStringLiteral("通道点数测试"));
    QPushButton* order = addButton(IDC_ORDER_TEST, QStringLiteral("通道排序测试"));
    QPushButton* stop = addButton(IDC_STOP, QStringLiteral("停止"));
    layout->addWidget(count, 3, 0, 1, 2);
    layout->addWidget(order, 3, 2);
    layout->addWidget(stop, 3, 3);
    localize();
    InitZoneList();

    // Groups of no lamps, or of more than the edit allows, become groups of one at once.
    connect(m_group, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        if (value == 0 || value > kMaxGroup)
            setSilently(m_group, 1);
    });
    connect(count, &QPushButton::clicked, this, &CTestLightCountDlg::OnCountTest);
    connect(order, &QPushButton::clicked, this, &CTestLightCountDlg::OnOrderTest);
    connect(stop, &QPushButton::clicked, this, &CTestLightCountDlg::OnStop);
}

void CTestLightCountDlg::OnCountTest()
{
    // A tick still due from an order run would turn the dots back on and overwrite the channel, so
    // the timer stops first.
    m_timer.stop();
    TESTSTATE& test = host().testState();
    test.m_bShowDots = 0;
    test.m_bDotTest = 0;
    test.m_nTestZone = zone();
    test.m_nTestChannel = channel() - 1;
    test.m_nLightCount = m_group->value();
    test.m_bLightCountTest = 1;
    host().refreshOutput();
}

void CTestLightCountDlg::OnOrderTest()
{
    TESTSTATE& test = host().testState();
    test.m_bShowDots = 0;
    test.m_bDotTest = 0;
    test.m_bLightCountTest = 0;
    // The painter shows the zone the ticks count the channels of.
    test.m_nTestZone = zone();
    // The counter starts at 0 and the first tick moves it to 1. With three channels the display
    // runs 1, 2, 0, 1 and so on. Nothing is repainted here, so the first change shows at the first
    // tick.
    m_nChannelField = 0;
    test.m_nTestChannel = 0;
    test.m_bDotsCumulative = 0;
    m_timer.start(static_cast<std::uint32_t>(m_dwell->value()));
}

void CTestLightCountDlg::OnTick()
{
    TESTSTATE& test = host().testState();
    test.m_bShowDots = 1;
    // Radio id 1 is the accumulating order. It is read on every tick, so switching the radio takes
    // effect during a run.
    test.m_bDotsCumulative = m_order->checkedId() == 1 ? 1 : 0;
    const int z = zone();
    // An out-of-range zone, such as -1 from an empty list, counts as 0 channels, so the index
    // wraps to 0 on every tick.
    const int channels = z >= 0 && z < int(test.m_vecZones.size())
                             ? int(test.m_vecZones[std::size_t(z)].vecChannels.size())
                             : 0;
    ++m_nChannelField;
    if (m_nChannelField >= channels)
        m_nChannelField = 0;
    test.m_nTestChannel = m_nChannelField;
    host().refreshOutput();
    // The edit receives the 0-based index, not the 1-based number the count test reads.
    setChannel(m_nChannelField);
}

void CTestLightCountDlg::OnStop()
{
    m_timer.stop(); // the display keeps its state
}

void CTestLightCountDlg::reject()
{
    TESTSTATE& test = host().testState();
    test.m_bShowDots = 0;
    test.m_bDotTest = 0;
    test.m_bLightCountTest = 0;
    // The timer stops before the final repaint, so no later tick turns the dots back on after the
    // flags are cleared.
    m_timer.stop();
    host().refreshOutput();
    ChannelTestDialog::reject();
}
