// The main frame's test-pattern requests: the test dialogs and the effect designer send a
// record (or a bare colour), and the frame runs it on the output window's test control.

#include "FrameController.h"

#include "CLedTestStc.h"
#include "FrameLog.h"
#include "FrameOutput.h"
#include "FrameView.h"
#include "MessageIds.h"

#include <algorithm>

std::int32_t FrameController::OnTestMessage(MessageId message, WParam wParam)
{
    switch (message) {
    case WM_TEST_SINGLECOLOR: {
        TESTPARAM param;
        param.nKind = TESTPARAM::KindSingleColour;
        param.clr[0] = static_cast<COLORREF>(wParam);
        StartTestPattern(param);
        return 0;
    }
    case WM_TEST_POSITION:
    case WM_TEST_GRAY:
    case WM_TEST_GRID:
    case WM_TEST_GRAYSCALE:
    case WM_EFFECT_PREVIEW: {
        const auto* sent = reinterpret_cast<const TESTPARAM*>(wParam);
        if (!sent) {
            qCWarning(lcFrame).nospace()
                << "test request 0x" << Qt::hex << message << " without a record ignored";
            return -1;
        }
        StartTestPattern(*sent); // a copy: the sender's record is free again when this returns
        return 0;
    }
    default:
        return -1;
    }
}

void FrameController::StartTestPattern(TESTPARAM param)
{
    CLedTestStc* control = m_output ? m_output->testControl() : nullptr;
    if (!control)
        return;
    CLedTestStc::Hooks hooks;
    hooks.invalidate = [this] { m_output->refresh(); };
    hooks.sendTestFrame = [this] { return m_bSendTestFrame != 0; };
    hooks.sendOneFrame = [this](COLORREF colour) { m_sending.SendOneFrame(colour); };
    control->setHooks(std::move(hooks));

    if (param.isStop()) {
        // Every pattern timer stops, so a hidden grid or line scan does not keep drawing.
        control->KillTestTimers();
        control->FillColor(0);
        control->ShowWindow(false);
        m_output->refresh();
        return;
    }

    m_view.StopForTest();
    const RECT output = m_output->screenRect();
    control->MoveWindow(QRect(0, 0, output.right - output.left, output.bottom - output.top));
    control->ResizeBuffer();
    control->ShowWindow(true);
    control->KillTestTimers();

    switch (param.nKind) {
    case TESTPARAM::KindSingleColour:
        control->FillColor(param.clr[0]);
        break;
    case TESTPARAM::KindFadeCycle:
        control->StartFadeCycle(param.nElapse, param.clr, param.nCount);
        break;
    case TESTPARAM::KindGrid:
        control->StartGrid(param.clr, param.nCount, param.nSpacing, param.nElapse, param.byFlags);
        break;
    case TESTPARAM::KindPosition:
        if (param.bFixedPoint)
            control->DrawCross(param.clr[0], &param.ptFixed, param.byFlags);
        else
            control->StartLineScan(param.nElapse, param.clr, param.nCount, param.byFlags);
        break;
    case TESTPARAM::KindGrayScale:
        control->DrawGrayScale(param.clr[0], param.nCount);
        break;
    case TESTPARAM::KindEffectPreview: {
        // The effect is designed for the LED screen of the program; without a program that
        // names one, the output window's size stands in.
        const bool noScreen = m_rcScreen.right <= m_rcScreen.left || m_rcScreen.bottom <= m_rcScreen.top;
        const RECT& screen = noScreen ? output : m_rcScreen;
        control->StartEffectPreview(param, QSize(screen.right - screen.left, screen.bottom - screen.top),
                                    static_cast<std::uint32_t>(std::max(0, m_nEffectPeriod)));
        break;
    }
    default:
        break; // other kinds only show the control
    }
    m_output->refresh();
}
