/*
 * Adapts the frame controller and the frame view to the LedTestHost interface that the test
 * dialogs call. Almost every call forwards straight to the controller; the network-sending calls
 * go through its sending() object. The play state comes from the view, and stopPreviews runs the
 * callback given at construction. Apart from that callback it keeps no state, so all test state
 * lives in the controller.
 */
#include "FrameTestHost.h"

#include "FrameController.h"
#include "FrameOutput.h"
#include "FrameView.h"

FrameTestHost::FrameTestHost(FrameController& frame, const FrameView& view,
                             std::function<void()> stopPreviews)
    : m_frame(frame), m_view(view), m_stopPreviews(std::move(stopPreviews))
{
}

std::int32_t FrameTestHost::sendTestMessage(MessageId message, WParam wParam)
{
    // Returns the controller's result unchanged.
    return m_frame.OnTestMessage(message, wParam);
}

TESTSTATE& FrameTestHost::testState()
{
    return m_frame.testState();
}

void FrameTestHost::refreshOutput()
{
    // Without an output window there is nothing to refresh.
    if (FrameOutput* output = m_frame.output())
        output->refresh();
}

bool FrameTestHost::isNetSending()
{
    // The library reports sending as an integer, and any nonzero value counts as sending.
    return m_frame.sending().GetNetIsSending() != 0;
}

void FrameTestHost::stopNetSend()
{
    m_frame.sending().StopNetSend();
}

void FrameTestHost::startNetSend()
{
    m_frame.sending().StartNetSend();
}

void FrameTestHost::setSendTestFrame(bool send)
{
    m_frame.setSendTestFrame(send);
}

bool FrameTestHost::netWasSending() const
{
    return m_frame.netWasSending();
}

void FrameTestHost::setNetWasSending(bool was)
{
    m_frame.setNetWasSending(was);
}

void FrameTestHost::setEffectPeriod(int ms)
{
    m_frame.setEffectPeriod(ms);
}

bool FrameTestHost::isPlaying() const
{
    return m_view.isPlaying();
}

void FrameTestHost::stopPreviews()
{
    // An empty callback makes this a no-op.
    if (m_stopPreviews)
        m_stopPreviews();
}

void FrameTestHost::loadChannelConfig()
{
    m_frame.LoadChannelConfig();
}

void FrameTestHost::showChannelTest(ChannelTest test)
{
    // Maps each dialog-side value to the controller's value of the same name. A value outside the
    // three cases does nothing.
    switch (test) {
    case ChannelTest::SingleDot:
        m_frame.SetChannelTest(FrameController::ChannelTest::SingleDot);
        break;
    case ChannelTest::Automatic:
        m_frame.SetChannelTest(FrameController::ChannelTest::Automatic);
        break;
    case ChannelTest::LampCount:
        m_frame.SetChannelTest(FrameController::ChannelTest::LampCount);
        break;
    }
}

void FrameTestHost::toggleShowDots()
{
    m_frame.ToggleShowDots();
}
