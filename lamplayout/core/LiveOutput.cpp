#include "LiveOutput.h"

#include "AddressResolution.h"
#include "CAdapterInfo.h"
#include "CWinPcap.h"
#include "LayoutModel.h"
#include "LiveSender.h"
#include "LiveTick.h"
#include "OnlineFrames.h"
#include "PelmarkLog.h"
#include "RawNetworkProtocol.h"
#include "ThreadHandOff.h"

#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// Between the two blanking frames of a port change, so the box takes the second one apart.
constexpr std::chrono::milliseconds kBlankRepeat(50);
// Between the start command and the probe of the device check.
constexpr std::chrono::milliseconds kProbePause(100);
// Between the end of one probe and the next, as the network helper asks.
constexpr std::chrono::milliseconds kProbeSpacing(RawNetworkProtocol::kProbeSpacingMs);

} // namespace

LiveOutput::LiveOutput(const LayoutModel* layout, std::unique_ptr<CaptureBackend> backend, QObject* parent)
    : QObject(parent), m_layout(layout), m_pcap(std::make_shared<CWinPcap>(std::move(backend))),
      m_adapterInfo(std::make_shared<CAdapterInfo>())
{
    m_pcap->setNotifier([this](const QString& title, const QString& text, const QString& detail) {
        report(title, text, detail);
    });
    for (std::size_t i = 0; i < m_gammaTable.size(); ++i)
        m_gammaTable[i] = static_cast<std::uint16_t>(i);
    m_sendTimer = new QTimer(this);
    connect(m_sendTimer, &QTimer::timeout, this, &LiveOutput::tick);
    m_blankTimer = new QTimer(this);
    m_blankTimer->setSingleShot(true);
    connect(m_blankTimer, &QTimer::timeout, this, [this] { finishPortBlanking(false, true); });
}

LiveOutput::~LiveOutput()
{
    m_sendTimer->stop();
    if (!waitForSendTask(kSendTaskWaitMs))
        qCInfo(lcPelmarkLive) << "send task still running at close; it ends on its own";
}

void LiveOutput::report(const QString& title, const QString& text, const QString& detail)
{
    // Retries after a failed automatic open are told in the log only.
    if (m_state.load() == State::Failed) {
        qCDebug(lcPelmarkOutput) << text << detail;
        return;
    }
    // The send task meets failures on a pool thread; the operator is told on the GUI thread.
    if (QThread::currentThread() != thread()) {
        ThreadHandOff::queue(this, [this, title, text, detail] { report(title, text, detail); });
        return;
    }
    if (m_notifier)
        m_notifier(title, text, detail);
}

void LiveOutput::loadAdapters()
{
    m_adapterInfo->loadAdapters();
    m_pcap->listDevices();
}

bool LiveOutput::findChosenAdapter()
{
    // Nothing is sent on an adapter the operator did not choose: the first one may well be
    // the office network.
    m_ipIndex = -1;
    if (m_adapterName.isEmpty()) {
        qCInfo(lcPelmarkOutput) << "no network adapter chosen yet; nothing is sent until one is";
        return true;
    }
    const std::vector<PcapDevice>& devices = m_pcap->devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].name == m_adapterName) {
            m_ipIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void LiveOutput::chooseAdapter(int index)
{
    m_ipIndex = index;
    m_adapterName = m_pcap->devices().at(static_cast<std::size_t>(index)).name;
    // A new choice is told again when it cannot be opened.
    m_state = State::Closed;
}

bool LiveOutput::validDeviceIndex(int index) const
{
    return index >= 0 && index < static_cast<int>(m_pcap->devices().size());
}

int LiveOutput::sendInterval() const
{
    return m_sendTimer->interval();
}

bool LiveOutput::sendTimerActive() const
{
    return m_sendTimer->isActive();
}

LiveSnapshot LiveOutput::takeSnapshot() const
{
    LiveSnapshot s;
    s.portLampCounts = m_layout->lampCounts();
    s.currentPort = m_layout->currentPort();
    s.selectedDots = m_layout->selectedDots(s.currentPort);
    s.portsPerControl = m_layout->portsPerControl();
    s.testColor = m_cycle.testColor;
    s.gammaTable = m_gammaTable;
    s.deviceIndex = m_ipIndex;
    static_cast<LiveSettings&>(s) = m_settings;
    return s;
}

bool LiveOutput::ensureSenderOpen()
{
    if (m_pcap->isOpen())
        return true;
    if (!validDeviceIndex(m_ipIndex))
        return false;
    // Every tick tries again; only the first failure reaches the operator.
    if (m_state.load() != State::Failed)
        m_state = State::Opening;
    const bool opened = m_pcap->open(m_pcap->devices().at(static_cast<std::size_t>(m_ipIndex)).name) == 1;
    m_state = opened ? State::Ready : State::Failed;
    return opened;
}

bool LiveOutput::openChosenDevice(int index)
{
    if (!validDeviceIndex(index))
        return false;
    m_state = State::Opening;
    const bool opened = m_pcap->open(m_pcap->devices().at(static_cast<std::size_t>(index)).name) == 1;
    m_state = opened ? State::Ready : State::Failed;
    return opened;
}

void LiveOutput::tick()
{
    if (m_sendTask.isRunning()) {
        qCDebug(lcPelmarkLive) << "----- is run and return;";
        ++m_skippedTicks;
        return;
    }
    const LiveTick::Arguments args = LiveTick::arguments(
        m_cycle.count, m_cycle.flashTicks, m_layout->drawMode(), m_layout->pendingLamps().size());
    const LiveSnapshot snapshot = takeSnapshot();
    const bool online = m_deviceType == 1;
    const bool hasWork = online ? OnlineFrames::passWillSend(snapshot)
                                : snapshot.currentPort >= 0 && snapshot.currentPort < snapshot.portCount();
    if (hasWork && ensureSenderOpen()) {
        std::shared_ptr<CWinPcap> pcap = m_pcap;
        std::shared_ptr<CAdapterInfo> adapterInfo = m_adapterInfo;
        m_sendTask.start([pcap, adapterInfo, snapshot, args, online](const BackgroundJob::Control&) {
            if (online)
                LiveSender::sendFrameOnline(*pcap, snapshot, args.extraDots, args.testColour);
            else
                LiveSender::sendFrameBox(*pcap, *adapterInfo, snapshot, args.extraDots);
            return std::function<void()>();
        });
    }
    if (LiveTick::advance(m_cycle.count, m_cycle.flashTicks, m_cycle.testColor, m_cycle.lastPhase))
        qCDebug(lcPelmarkLive) << "test colour" << m_cycle.testColor;
}

bool LiveOutput::waitForSendTask(int milliseconds)
{
    if (m_taskOverstayed && m_sendTask.isRunning())
        return false;
    m_taskOverstayed = !m_sendTask.wait(std::chrono::milliseconds(milliseconds));
    return !m_taskOverstayed;
}

void LiveOutput::restartSendTimer()
{
    m_sendTimer->stop();
    m_cycle.flashTicks = LiveTick::flashTicksFor(m_frameRate);
    m_sendTimer->start(LiveTick::intervalFor(m_frameRate));
}

void LiveOutput::stop()
{
    m_sendTimer->stop();
    finishPortBlanking(true, false);
}

void LiveOutput::applyNetworkSettings(int frameRate, int adapterIndex, int deviceType)
{
    // Nothing may send while the addresses change or the adapter is reopened.
    m_sendTimer->stop();
    waitForSendTask(kSendTaskWaitMs);
    m_frameRate = std::clamp(frameRate, 1, 50);
    if (adapterIndex != m_ipIndex && validDeviceIndex(adapterIndex)) {
        chooseAdapter(adapterIndex);
        // ARP is asked on the open adapter.
        openChosenDevice(m_ipIndex);
        resolveAddresses(*m_pcap, *m_adapterInfo, m_ipIndex);
    }
    if (deviceType == 0 || deviceType == 1)
        m_deviceType = deviceType;
    restartSendTimer();
}

void LiveOutput::checkDevice(int deviceType, int deviceIndex, std::function<void(bool)> done)
{
    if (deviceType != 1 || !validDeviceIndex(deviceIndex)) {
        done(false);
        return;
    }
    waitForSendTask(kSendTaskWaitMs);
    if (deviceIndex != m_ipIndex || !m_pcap->isOpen()) {
        const bool otherAdapter = deviceIndex != m_ipIndex;
        chooseAdapter(deviceIndex);
        if (!openChosenDevice(m_ipIndex)) {
            done(false);
            return;
        }
        // The addresses of the adapter used before would not reach this one's network.
        if (otherAdapter)
            resolveAddresses(*m_pcap, *m_adapterInfo, m_ipIndex);
    }
    LiveSender::sendStartCommand(*m_pcap, *m_adapterInfo, m_ipIndex);
    // The device needs a moment after the start command before it answers a probe, and the
    // network helper runs a probe only a while after the one before ended: a check soon after
    // another waits for that rather than be refused. The time is taken at once, so that a check
    // asked meanwhile comes after this one. The probe runs on this thread; the device type the
    // operator chose stays as it is until the dialog is accepted.
    const Clock::SteadyTime now = Clock::instance().steadyNow();
    const Clock::SteadyTime probeAt = std::max(now + kProbePause, m_probeAllowed.value_or(now));
    m_probeAllowed = probeAt + kProbeSpacing + std::chrono::milliseconds(RawNetworkProtocol::kMaxReplyWaitMs);
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(probeAt - now);
    const std::shared_ptr<CWinPcap> pcap = m_pcap;
    QTimer::singleShot(int(delay.count()), Qt::PreciseTimer, this, [this, pcap, done] {
        const bool found = LiveSender::probeDevice(*pcap, RawNetworkProtocol::kMaxReplyWaitMs);
        m_probeAllowed = std::max(*m_probeAllowed, Clock::instance().steadyNow() + kProbeSpacing);
        done(found);
    });
}

bool LiveOutput::blankPortBeforeChange(int newPort)
{
    if (m_deviceType != 0 || newPort == m_layout->currentPort())
        return false;
    m_sendTimer->stop();
    finishPortBlanking(true, false);
    waitForSendTask(kSendTaskWaitMs);
    m_blankSnapshot = takeSnapshot();
    LiveSender::sendBlankPort(*m_pcap, m_blankSnapshot, m_blankSnapshot.currentPort);
    // The box takes the second frame apart from the first only after a pause; the timer
    // sends it and then lets the send timer run again.
    m_blankDue = Clock::instance().steadyNow() + kBlankRepeat;
    m_blankTimer->start(kBlankRepeat);
    return true;
}

void LiveOutput::finishPortBlanking(bool now, bool restartSending)
{
    if (!m_blankDue)
        return;
    const Clock::SteadyTime at = Clock::instance().steadyNow();
    if (!now && at < *m_blankDue) {
        // Woken early for the clock: wait for the rest.
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(*m_blankDue - at);
        m_blankTimer->start(std::max(rest, std::chrono::milliseconds(1)));
        return;
    }
    m_blankTimer->stop();
    m_blankDue.reset();
    LiveSender::sendBlankPort(*m_pcap, m_blankSnapshot, m_blankSnapshot.currentPort);
    if (restartSending)
        restartSendTimer();
}
