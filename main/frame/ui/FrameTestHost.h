#pragma once

#include "LedTestHost.h"

#include <functional>

class FrameController;
class FrameView;

// The main frame as the LED test dialogs see it: its test requests and test state, the
// sending library's network sending, and the view's play state. GUI thread only; refers to,
// and does not own, the controller and the view.
class FrameTestHost final : public LedTestHost
{
public:
    FrameTestHost(FrameController& frame, const FrameView& view, std::function<void()> stopPreviews);

    std::int32_t sendTestMessage(MessageId message, WParam wParam) override;
    TESTSTATE& testState() override;
    void refreshOutput() override;
    bool isNetSending() override;
    void stopNetSend() override;
    void startNetSend() override;
    void setSendTestFrame(bool send) override;
    bool netWasSending() const override;
    void setNetWasSending(bool was) override;
    void setEffectPeriod(int ms) override;
    bool isPlaying() const override;
    void stopPreviews() override;
    void loadChannelConfig() override;
    void showChannelTest(ChannelTest test) override;
    void toggleShowDots() override;

private:
    FrameController& m_frame;
    const FrameView& m_view;
    std::function<void()> m_stopPreviews;
};
