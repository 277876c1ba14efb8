/*
 * RecordingTestHost stands in for the main frame: it keeps the dialogs' requests, an ordered log
 * of its host calls and the flags they set, and hands out its TESTSTATE for them to change.
 * DialogFixture installs a simulated clock and a scripted prompter in SetUp and removes them in
 * TearDown, in reverse order. advance() moves that clock and dispatches the queued messages, which
 * is how dialog timers tick. The static helpers find controls by id, so tests drive dialogs only
 * through their control ids.
 */
#pragma once

#include "Clock.h"
#include "LedTestDialog.h"
#include "LedTestHost.h"
#include "MessageIds.h"
#include "MessageTarget.h"
#include "ScriptedPrompter.h"
#include "TESTPARAM.h"
#include "ThreadMessages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSpinBox>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// A main frame that records what the test dialogs ask of it.
class RecordingTestHost final : public LedTestHost
{
public:
    // One message sent to the host; param and colour are filled from wParam depending on the
    // message.
    struct Request
    {
        MessageId message = 0;
        TESTPARAM param;     // the record sent (a copy), or for WM_TEST_SINGLECOLOR
        COLORREF colour = 0; // the bare colour
    };

    // WM_TEST_SINGLECOLOR carries the colour itself in wParam; every other message carries a
    // TESTPARAM pointer, whose record is copied at once so checks do not depend on the sender's
    // record. Every call returns 0.
    std::int32_t sendTestMessage(MessageId message, WParam wParam) override
    {
        Request request;
        request.message = message;
        if (message == WM_TEST_SINGLECOLOR)
            request.colour = static_cast<COLORREF>(wParam);
        else
            request.param = *reinterpret_cast<const TESTPARAM*>(wParam);
        requests.push_back(request);
        events.push_back("request");
        return 0;
    }
    TESTSTATE& testState() override { return state; }
    void refreshOutput() override { ++refreshes; }
    bool isNetSending() override { return netSending; }
    void stopNetSend() override
    {
        netSending = false;
        events.push_back("stop sending");
    }
    void startNetSend() override
    {
        netSending = true;
        events.push_back("start sending");
    }
    void setSendTestFrame(bool send) override { sendTestFrame = send; }
    bool netWasSending() const override { return wasSending; }
    void setNetWasSending(bool was) override { wasSending = was; }
    void setEffectPeriod(int ms) override { effectPeriod = ms; }
    bool isPlaying() const override { return playing; }
    void stopPreviews() override { events.push_back("stop previews"); }
    void loadChannelConfig() override { events.push_back("load chl.cfg"); }
    void showChannelTest(ChannelTest test) override
    {
        events.push_back(test == ChannelTest::SingleDot   ? "show single dot"
                         : test == ChannelTest::Automatic ? "show automatic"
                                                          : "show lamp count");
    }
    void toggleShowDots() override { events.push_back("toggle dots"); }

    std::vector<Request> requests;
    // One log for requests, send start/stop and the other host calls, so tests can check their
    // order.
    std::vector<std::string> events;
    TESTSTATE state;
    int refreshes = 0;
    bool netSending = false;
    bool sendTestFrame = false;
    bool wasSending = false;
    bool playing = false;
    int effectPeriod = 0;
};

// A host, a parent window, a scripted prompter and a simulated clock that drives the dialogs'
// timers.
class DialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::install(&m_clock);
        Prompter::install(&m_prompter);
        m_frame = std::make_unique<QWidget>();
    }
    // The frame goes first, then any messages still queued are discarded without dispatch so no
    // tick runs after the test. A prompt scripted but never asked for is reported as a failure.
    void TearDown() override
    {
        m_frame.reset();
        Message message;
        while (peekMessage(message)) {
        }
        EXPECT_EQ(m_prompter.unansweredCount(), 0u);
        Prompter::install(nullptr);
        Clock::install(nullptr);
    }

    // Moves the clock on and runs the timer ticks that fell due.
    void advance(std::chrono::milliseconds step)
    {
        // The loop dispatches until the queue is empty, so messages posted while a tick runs are
        // handled in the same step.
        m_clock.advance(step);
        Message message;
        while (peekMessage(message))
            dispatchMessage(message);
    }

    // A missing control, or one of another type, is recorded as a non-fatal failure naming the id,
    // and null is returned.
    template <typename Widget = QWidget> static Widget* child(const LedTestDialog& dialog, int controlId)
    {
        auto* widget = qobject_cast<Widget*>(dialog.control(controlId));
        EXPECT_NE(widget, nullptr) << "control " << controlId;
        return widget;
    }
    static void click(const LedTestDialog& dialog, int controlId)
    {
        child<QAbstractButton>(dialog, controlId)->click();
    }
    static void setNumber(const LedTestDialog& dialog, int controlId, int value)
    {
        child<QSpinBox>(dialog, controlId)->setValue(value);
    }

    // Only valid after at least one request has been recorded.
    const RecordingTestHost::Request& last() const { return m_host.requests.back(); }

    SimulatedClock m_clock;
    // Scripting mismatches the prompter finds are reported as non-fatal test failures with its
    // message.
    ScriptedPrompter m_prompter{[](const QString& failure) { ADD_FAILURE() << failure.toStdString(); }};
    RecordingTestHost m_host;
    std::unique_ptr<QWidget> m_frame;
};
