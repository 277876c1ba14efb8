/*
 * Drives the automatic channel test by changing the host's shared TESTSTATE and asking the host to
 * redraw the output. Start, for one channel or all, points the state at the chosen zone and
 * channel and starts a timer. Each tick, through OnTick, lights one more lamp, then restarts the
 * channel, moves to the next one or stops. The +/- buttons step one lamp by hand, and Pause
 * toggles the timer. stopRun ends a run and restores the channel selected when it began, while
 * reject also clears the test flags.
 */
#include "CTestChlAutoDlg.h"

#include "CColorButton.h"
#include "LanguageCatalog.h"
#include "LedTestHost.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

CTestChlAutoDlg::CTestChlAutoDlg(LedTestHost& host, QWidget* parent)
    : ChannelTestDialog(host, IDD, parent), m_timer([this] { OnTick(); })
{
    setWindowTitle(QStringLiteral("通道自动测试"));
    auto* layout = new QGridLayout(this);
    placeZoneAndChannel(layout);
    // The colour is read from, and the picker writes to, the host's test state rather than this
    // dialog.
    m_colour = addColourButton(IDC_COLOUR, host.testState().m_clrAutoTest);
    layout->addWidget(addLabel(IDC_COLOUR_LABEL, QStringLiteral("显示颜色：")), 1, 0);
    layout->addWidget(m_colour, 1, 1);
    m_dwell = addLabelledNumber(layout, 1, 2, {IDC_DWELL_LABEL, QStringLiteral("停留时间：")}, IDC_DWELL, 0,
                                10000, 100);
    m_current = addLabel(IDC_CURRENT, QStringLiteral("1"));
    QPushButton* plus = addButton(IDC_PLUS, QStringLiteral("+"));
    QPushButton* minus = addButton(IDC_MINUS, QStringLiteral("-"));
    layout->addWidget(addLabel(IDC_CURRENT_LABEL, QStringLiteral("当前点序号：")), 2, 0);
    layout->addWidget(m_current, 2, 1);
    layout->addWidget(plus, 2, 2);
    layout->addWidget(minus, 2, 3);
    m_autoLoop = addCheck(IDC_AUTO_LOOP, QStringLiteral("自动循环"));
    layout->addWidget(m_autoLoop, 3, 0, 1, 2);
    m_oneChannel = addButton(IDC_ONE_CHANNEL, QStringLiteral("单通道测试"));
    m_allChannels = addButton(IDC_ALL_CHANNELS, QStringLiteral("全通道测试"));
    m_pause = addButton(IDC_PAUSE, QStringLiteral("暂停"));
    m_stop = addButton(IDC_STOP, QStringLiteral("停止"));
    layout->addWidget(m_oneChannel, 4, 0);
    layout->addWidget(m_allChannels, 4, 1);
    layout->addWidget(m_pause, 4, 2);
    layout->addWidget(m_stop, 4, 3);
    // Pause and Stop stay disabled until a start or a step enables them.
    m_pause->setEnabled(false);
    m_stop->setEnabled(false);
    localize();
    InitZoneList();

    connect(m_oneChannel, &QPushButton::clicked, this, [this] { OnStart(false); });
    connect(m_allChannels, &QPushButton::clicked, this, [this] { OnStart(true); });
    connect(plus, &QPushButton::clicked, this, [this] { OnStep(+1); });
    connect(minus, &QPushButton::clicked, this, [this] { OnStep(-1); });
    connect(m_pause, &QPushButton::clicked, this, &CTestChlAutoDlg::OnPause);
    connect(m_stop, &QPushButton::clicked, this, &CTestChlAutoDlg::OnStop);
    connect(m_colour, &QAbstractButton::clicked, this, [this] {
        TESTSTATE& test = this->host().testState();
        if (const auto picked = pickColour(test.m_clrAutoTest)) {
            test.m_clrAutoTest = *picked;
            m_colour->SetColor(*picked);
            refresh();
        }
    });
}

void CTestChlAutoDlg::refresh()
{
    host().refreshOutput();
}

void CTestChlAutoDlg::setPauseText(const char* key)
{
    m_pause->setText(GetLanguageString(QLatin1String(key)));
}

void CTestChlAutoDlg::OnStart(bool allChannels)
{
    m_bAllChannels = allChannels;
    // Remembered so that stopRun can restore the channel after an all-channel run has advanced it.
    m_nStartChannel = channel();
    TESTSTATE& test = host().testState();
    test.m_nTestZone = zone();
    test.m_bShowDots = 0;
    // The test state counts channels from 0, while the selector counts from 1.
    test.m_nTestChannel = channel() - 1;
    test.m_bDotTest = 0;
    test.m_bAutoTest = 1;
    test.m_nCurPoint = 0;
    test.m_bAllChannels = allChannels ? 1 : 0;
    // With no lamp list the point stays at 0. Otherwise firstLamp gets index 0 for one channel and
    // the last index for all channels, so 10 lamps give 9 and an empty list gives 0.
    if (const std::vector<POINT>* lamps = lampsOf(test, test.m_nTestZone, test.m_nTestChannel))
        test.m_nCurPoint = firstLamp(*lamps, allChannels ? std::max(0, int(lamps->size()) - 1) : 0);
    refresh();
    m_timer.start(static_cast<std::uint32_t>(m_dwell->value()));
    m_bTestActive = true;
    m_bTimerRunning = true;
    setPauseText("IS_PAUSE");
    // The running mode's button is disabled, so the other one can switch modes during a run.
    m_oneChannel->setEnabled(allChannels);
    m_allChannels->setEnabled(!allChannels);
    m_pause->setEnabled(true);
    m_stop->setEnabled(true);
}

void CTestChlAutoDlg::OnTick()
{
    TESTSTATE& test = host().testState();
    const int z = zone();
    const int c = channel();
    // An out-of-range zone skips the tick but leaves the timer running.
    if (z < 0 || z >= int(test.m_vecZones.size()))
        return;
    const std::vector<POINT>* lamps = lampsOf(test, z, c - 1);
    if (!lamps) {
        stopRun();
        return;
    }
    // With 3 lamps, ticks raise the point to 1, 2 and 3; the tick after that, at 3, falls through
    // to the handling below.
    if (test.m_nCurPoint < int(lamps->size())) {
        // One more lamp per tick; the whole channel stays lit for one further tick.
        ++test.m_nCurPoint;
        refresh();
        return;
    }
    // The selector moves on by one. lampsOf with c, the old 1-based number, then reads the new
    // channel's 0-based entry.
    if (m_bAllChannels) {
        setChannel(c + 1);
        if (const std::vector<POINT>* next = lampsOf(test, z, c)) {
            test.m_nTestChannel = c;
            test.m_nCurPoint = firstLamp(*next, std::max(0, int(next->size()) - 1));
        } else if (m_autoLoop->isChecked()) {
            // Past the last channel, the loop restarts at channel 1, which is index 0.
            setChannel(1);
            test.m_nTestChannel = 0;
            const std::vector<POINT>* first = lampsOf(test, z, 0);
            test.m_nCurPoint = first ? firstLamp(*first, std::max(0, int(first->size()) - 1)) : 0;
        }
        // Without the loop, the next tick finds no channel and stops.
        refresh();
        return;
    }
    // For a single channel, the loop restarts the same channel; without the loop the run ends.
    if (m_autoLoop->isChecked()) {
        test.m_nCurPoint = firstLamp(*lamps, 0);
        refresh();
    } else {
        stopRun();
    }
}

void CTestChlAutoDlg::OnStep(int direction)
{
    // A manual step ends all-channel mode and starts no timer. The point stays between 0 and the
    // list size minus one, so + on the last of 5 lamps leaves it at index 4.
    m_bAllChannels = false;
    m_nStartChannel = channel();
    TESTSTATE& test = host().testState();
    test.m_nTestZone = zone();
    test.m_nTestChannel = channel() - 1;
    test.m_bShowDots = 0;
    test.m_bDotTest = 0;
    test.m_bAutoTest = 1;
    test.m_bAllChannels = 0;
    if (const std::vector<POINT>* lamps = lampsOf(test, test.m_nTestZone, test.m_nTestChannel)) {
        if (direction > 0 && test.m_nCurPoint < int(lamps->size()) - 1)
            ++test.m_nCurPoint;
        else if (direction < 0 && test.m_nCurPoint > 0)
            --test.m_nCurPoint;
        m_current->setText(QString::number(test.m_nCurPoint + 1));
    }
    refresh();
    // The flags now say the timer runs, so Pause then Continue after a step starts the timer from
    // the stepped lamp.
    markRunning();
    m_oneChannel->setEnabled(false);
    m_allChannels->setEnabled(true);
}

void CTestChlAutoDlg::markRunning()
{
    // A timer that runs keeps running; pause and continue act from here on.
    m_bTestActive = true;
    m_bTimerRunning = true;
    m_pause->setEnabled(true);
    m_stop->setEnabled(true);
    setPauseText("IS_PAUSE");
}

void CTestChlAutoDlg::OnPause()
{
    if (!m_bTestActive)
        return;
    if (m_bTimerRunning) {
        m_timer.stop();
        m_bTimerRunning = false;
        setPauseText("IS_CONTINUE");
    } else {
        m_timer.start(static_cast<std::uint32_t>(m_dwell->value()));
        m_bTimerRunning = true;
        setPauseText("IS_PAUSE");
    }
}

void CTestChlAutoDlg::stopRun()
{
    m_bAllChannels = false;
    m_timer.stop();
    // Restores the channel recorded by the last start or step.
    setChannel(m_nStartChannel);
    m_bTestActive = false;
    m_bTimerRunning = false;
    m_oneChannel->setEnabled(true);
    m_allChannels->setEnabled(true);
    m_pause->setEnabled(false);
    m_stop->setEnabled(false);
    setPauseText("IS_PAUSE");
}

void CTestChlAutoDlg::OnStop()
{
    stopRun();
    // The automatic display stays on: the first lamp stays lit.
    host().testState().m_nCurPoint = 0;
    m_current->setText(QStringLiteral("1"));
    refresh();
}

void CTestChlAutoDlg::reject()
{
    TESTSTATE& test = host().testState();
    // The test flags are cleared and the output redrawn without the test before stopRun resets the
    // controls.
    test.m_bShowDots = 0;
    test.m_bDotTest = 0;
    test.m_bAutoTest = 0;
    test.m_nCurPoint = 0;
    test.m_bAllChannels = 0;
    refresh();
    stopRun(); // the dialog opens idle next time
    ChannelTestDialog::reject();
}
