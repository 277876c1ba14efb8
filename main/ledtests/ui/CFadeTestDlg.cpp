/*
 * Builds the fade-test dialog shared by the grey and gradient tests. The constructor lays out four
 * colour checkboxes, a dwell spin box and Test/Cancel. OnTest packs the ticked colours and the
 * dwell into a TESTPARAM sent as WM_TEST_GRAY, and reject stops that test. A Behaviour value fixed
 * by each subclass sets the dwell floor, whether network sending is paused, and the host's
 * test-frame flag. m_testRunning links OnTest and reject, so the sending state recorded before the
 * first Test survives repeated Tests.
 */
#include "CFadeTestDlg.h"

#include "LedTestHost.h"
#include "MessageIds.h"
#include "TESTPARAM.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

namespace {
constexpr COLORREF kPrimaries[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
}

CFadeTestDlg::CFadeTestDlg(LedTestHost& host, int dialogId, const QString& caption, Behaviour behaviour,
                           QWidget* parent)
    : LedTestDialog(host, dialogId, parent), m_behaviour(behaviour)
{
    setWindowTitle(caption);
    auto* layout = new QGridLayout(this);
    const std::pair<int, QString> colours[4] = {{IDC_RED, QStringLiteral("红")},
                                                {IDC_GREEN, QStringLiteral("绿")},
                                                {IDC_BLUE, QStringLiteral("蓝")},
                                                {IDC_WHITE, QStringLiteral("白")}};
    for (int i = 0; i < 4; ++i) {
        m_colours[i] = addCheck(colours[i].first, colours[i].second);
        layout->addWidget(m_colours[i], 0, i);
    }
    m_dwell = addLabelledNumber(layout, 1, 0, {IDC_DWELL_LABEL, QStringLiteral("停留时间:")}, IDC_DWELL, 0,
                                INT_MAX, 25);
    QPushButton* test = addTestAndCancel(layout, 2, 2, IDC_TEST, QStringLiteral("测试"));
    localize();

    connect(m_dwell, &QSpinBox::editingFinished, this, [this] {
        // Applied only when editing ends, so a typed value below the floor is raised to it: with
        // the grey floor of 20, entering 5 gives 20.
        if (m_dwell->value() < m_behaviour.minimumDwell)
            setSilently(m_dwell, m_behaviour.minimumDwell);
    });
    connect(test, &QPushButton::clicked, this, &CFadeTestDlg::OnTest);
}

void CFadeTestDlg::OnTest()
{
    if (m_behaviour.pausesNetwork) {
        // A second Test while this test runs finds sending already paused; what it was before
        // the first one is kept, so closing still restarts it.
        const bool sending = host().isNetSending();
        // When no test runs, the record is overwritten with the current state, so a Test after
        // Cancel with sending off records false.
        if (!m_testRunning || sending)
            host().setNetWasSending(sending);
        if (sending)
            host().stopNetSend();
    }
    host().setSendTestFrame(m_behaviour.sendsFrames);

    TESTPARAM param;
    param.nKind = TESTPARAM::KindFadeCycle;
    int count = 0;
    // Only ticked colours are packed, from clr[0] in checkbox order: green and white ticked put
    // their two colours in clr[0] and clr[1] with nCount 2, and none ticked sends nCount 0.
    for (int i = 0; i < 4; ++i)
        if (m_colours[i]->isChecked())
            param.clr[count++] = kPrimaries[i];
    param.nCount = count;
    // The spin box range starts at 0, so the unsigned cast keeps the value.
    param.nElapse = static_cast<std::uint32_t>(m_dwell->value());
    m_testRunning = true;
    sendTest(WM_TEST_GRAY, param);
}

void CFadeTestDlg::reject()
{
    // Cleared so the next Test records the sending state afresh.
    m_testRunning = false;
    if (host().netWasSending())
        host().startNetSend();
    host().setSendTestFrame(m_behaviour.sendsFrames);
    sendStop(WM_TEST_GRAY);
    LedTestDialog::reject();
}

// Grey: dwell floor 20, pauses network sending, and sets the test-frame flag.
CSetShadowDlg::CSetShadowDlg(LedTestHost& host, QWidget* parent)
    : CFadeTestDlg(host, IDD, QStringLiteral("灰度"), Behaviour{20, true, true}, parent)
{
}

// Gradient: dwell floor 1, leaves network sending alone, and clears the test-frame flag.
CSetShadow2Dlg::CSetShadow2Dlg(LedTestHost& host, QWidget* parent)
    : CFadeTestDlg(host, IDD, QStringLiteral("渐变"), Behaviour{1, false, false}, parent)
{
}
