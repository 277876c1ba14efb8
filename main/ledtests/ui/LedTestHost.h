#pragma once

#include "Message.h"
#include "TestState.h"

#include <cstdint>

// What the test-pattern and channel test dialogs ask of the main frame: the synchronous
// test requests, the channel-test state and its display, and the sending library's network
// sending around the grey test. GUI thread only; the frame outlives its dialogs.
class LedTestHost
{
public:
    virtual ~LedTestHost() = default;

    // A test request (WM_TEST_SINGLECOLOR with a COLORREF, the others with a TESTPARAM
    // pointer that is valid only during the call), handled before this returns.
    virtual std::int32_t sendTestMessage(MessageId message, WParam wParam) = 0;

    // The channel tests write the test state; refreshOutput lets the output window show it.
    virtual TESTSTATE& testState() = 0;
    virtual void refreshOutput() = 0;

    virtual bool isNetSending() = 0;
    virtual void stopNetSend() = 0;
    virtual void startNetSend() = 0;
    virtual void setSendTestFrame(bool send) = 0;
    virtual bool netWasSending() const = 0;
    virtual void setNetWasSending(bool was) = 0;

    // The period of the effect preview's timer in milliseconds (the designer's speed).
    virtual void setEffectPeriod(int ms) = 0;

    // For the commands that open the dialogs.
    virtual bool isPlaying() const = 0;
    virtual void stopPreviews() = 0;
    virtual void loadChannelConfig() = 0;
    // Shows one channel test's display, ending the others (and the lamp points).
    enum class ChannelTest
    {
        SingleDot,
        Automatic,
        LampCount,
    };
    virtual void showChannelTest(ChannelTest test) = 0;
    // Shows or hides every lamp point of chl.cfg.
    virtual void toggleShowDots() = 0;
};
