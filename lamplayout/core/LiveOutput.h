#pragma once

#include "BackgroundJob.h"
#include "CaptureBackend.h"
#include "Clock.h"
#include "LiveSettings.h"
#include "LiveSnapshot.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CAdapterInfo;
class CWinPcap;
class LayoutModel;
class QTimer;

// Live output of the layout: the chosen adapter and the sender on it, the send timer and its
// send task on the thread pool (one at a time), the snapshot each task reads, the blanking of
// a port the Wi-Fi debug box leaves, the flash and test-colour tick and the gamma table.
// Nothing is sent until the operator has chosen an adapter. Times are taken from the
// platform Clock. Created and driven on the GUI thread; only the send task runs elsewhere.
class LiveOutput : public QObject
{
    Q_OBJECT

public:
    // The adapter: none open, being opened, open, or an automatic open failed (and was told).
    enum class State
    {
        Closed,
        Opening,
        Ready,
        Failed
    };
    // Tells the operator of a failure: title, fixed text, plain-words detail. GUI thread.
    using Notifier = std::function<void(const QString& title, const QString& text, const QString& detail)>;

    // How long a stop or a close waits for a running send task: one pass plus an address
    // resolution.
    static constexpr int kSendTaskWaitMs = 3000;

    // Reads `layout` (not owned; it outlives this object); libpcap unless a backend is given.
    explicit LiveOutput(const LayoutModel* layout, std::unique_ptr<CaptureBackend> backend = nullptr,
                        QObject* parent = nullptr);
    // Stops the timers and waits a bounded time for a running task, which holds its own share
    // of the sender.
    ~LiveOutput() override;

    // The window's settings; every snapshot taken after this call carries them.
    void setSettings(const LiveSettings& settings) { m_settings = settings; }
    const LiveSettings& settings() const { return m_settings; }
    void setNotifier(Notifier notifier) { m_notifier = std::move(notifier); }

    // Lists the adapters and their addresses.
    void loadAdapters();
    // The chosen adapter's name, as config.ini keeps it; empty until the operator chose one.
    const QString& adapterName() const { return m_adapterName; }
    void setAdapterName(const QString& name) { m_adapterName = name; }
    // Finds the adapter of adapterName() in the list; false when one was named but is not there.
    bool findChosenAdapter();
    // Makes the adapter at `index` (a valid one) the chosen one.
    void chooseAdapter(int index);
    bool validDeviceIndex(int index) const;

    CWinPcap& pcap() { return *m_pcap; }
    State state() const { return m_state.load(); }
    int ipIndex() const { return m_ipIndex; }
    // 0 the Wi-Fi debug box, 1 the online sub-controller.
    int deviceType() const { return m_deviceType; }

    // The send timer and its ticks.
    int frameRate() const { return m_frameRate; }
    int sendInterval() const;
    bool sendTimerActive() const;
    int testColor() const { return m_cycle.testColor; }
    int tickCount() const { return m_cycle.count; }
    // Ticks skipped because the previous send task was still running.
    int skippedTicks() const { return m_skippedTicks; }

    // What the next send task would read, copied from the layout and the settings.
    LiveSnapshot takeSnapshot() const;
    // One tick of the send timer: a send task for the current port unless one still runs.
    void tick();
    // Starts, or restarts, the send timer at the frame rate with a fresh flash phase length.
    void restartSendTimer();
    // Stops sending: the send timer stops and a pending second blanking frame goes at once.
    void stop();
    // Waits at most `milliseconds` for a running send task; true when none runs.
    bool waitForSendTask(int milliseconds);

    // Applies accepted network settings: frame rate, adapter (opened at once, addresses
    // resolved) and device type; restarts the send timer.
    void applyNetworkSettings(int frameRate, int adapterIndex, int deviceType);
    // The device check: opens the adapter when needed, sends the start command and, a moment
    // later from the event loop, probes; `done` gets true when the online sub-controller answered.
    // A probe starts at the earliest a second after the one before ended (the network helper
    // runs none sooner), so a check soon after another waits that much longer.
    void checkDevice(int deviceType, int deviceIndex, std::function<void(bool found)> done);
    // Before `newPort` becomes current with the Wi-Fi debug box: stops the send timer, blanks
    // the current port now and once more 50 ms later, then restarts the send timer. False
    // (nothing done) with the other device type or the same port.
    bool blankPortBeforeChange(int newPort);
    // True between the two blanking frames of a port change.
    bool portBlankingPending() const { return m_blankDue.has_value(); }

private:
    // Opens the chosen adapter when the sender is closed; a failure is told once until the
    // operator chooses an adapter again.
    bool ensureSenderOpen();
    bool openChosenDevice(int index);
    // Sends the second blanking frame when it is due (at once when `now`), then lets the send
    // timer run again when asked.
    void finishPortBlanking(bool now, bool restartSending);
    void report(const QString& title, const QString& text, const QString& detail);

    const LayoutModel* m_layout; // not owned
    LiveSettings m_settings;
    Notifier m_notifier;
    // Shared with the running send task, which may outlast a bounded wait at close.
    std::shared_ptr<CWinPcap> m_pcap;
    std::shared_ptr<CAdapterInfo> m_adapterInfo;
    std::atomic<State> m_state{State::Closed};
    int m_ipIndex = -1;
    QString m_adapterName;
    int m_deviceType = 0;
    int m_frameRate = 10;
    // The flash and test-colour cycle the ticks drive (LiveTick).
    struct Cycle
    {
        int flashTicks = 5;
        int count = 0;
        int testColor = 0;
        int lastPhase = 0;
    } m_cycle;
    std::array<std::uint16_t, 256> m_gammaTable{};
    QTimer* m_sendTimer = nullptr;  // child
    QTimer* m_blankTimer = nullptr; // child; wakes up for the second blanking frame
    std::optional<Clock::SteadyTime> m_blankDue;
    LiveSnapshot m_blankSnapshot; // the layout as the port change found it
    BackgroundJob m_sendTask;
    int m_skippedTicks = 0;
    std::optional<Clock::SteadyTime> m_probeAllowed; // the earliest the next probe may start
    bool m_taskOverstayed = false; // a task outlasted a wait: later waits do not block again
};
