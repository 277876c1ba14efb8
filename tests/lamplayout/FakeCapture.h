#pragma once

#include "CaptureBackend.h"
#include "Clock.h"
#include "FrameCaptureHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// A made-up capture library for tests: adapters from a list, frames sent are recorded and reads
// come from a script.
using Bytes = std::vector<std::uint8_t>;

// What a fake adapter does: frames sent are recorded, reads come from a script.
struct FakeWire
{
    std::vector<Bytes> sent;
    bool sendSucceeds = true;
    struct Read
    {
        FrameCaptureHandle::ReadResult result;
        Bytes data;
        std::size_t wireLength;
        int arrivesAfterMs = 1; // after the read before it; 0: already waiting when asked
    };
    std::deque<Read> reads;
    SimulatedClock* clock = nullptr; // a read waits in simulated time
    std::function<void()> onSend;    // runs in the sending thread before each frame is recorded
    int opened = 0;                  // adapters opened
    // Adapters open now; shared with them, since a send task may let the last one go after
    // the test that made it has ended.
    std::shared_ptr<std::atomic<int>> openNow = std::make_shared<std::atomic<int>>(0);
    int closed() const { return opened - openNow->load(); }

    // The adapter's own addresses; ARP is answered with `arpAnswer` (when set) for a.b.c.1 of
    // them, and every question is kept with how long it was to be waited for.
    AdapterAddresses own{{{0x02, 0, 0, 0, 0, 0x01}}, {{192, 168, 4, 2}}, true};
    std::optional<UdpFrameEncoder::Mac> arpAnswer;
    struct ArpAsked
    {
        UdpFrameEncoder::Ipv4 target;
        int waitMs;
    };
    std::vector<ArpAsked> arpAsked;

    // Names the listed adapters were given since they were listed, by index (1 + the place in
    // the list): an adapter renamed while open, another one given its old name.
    std::map<int, QString> renamed;

    // Guards `sent` while a send task may still record; waits until `count` frames are recorded.
    std::mutex mutex;
    std::condition_variable recorded;
    bool waitForSent(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return recorded.wait_for(lock, std::chrono::seconds(20), [&] { return sent.size() >= count; });
    }
};

class RecordingHandle final : public FrameCaptureHandle
{
public:
    RecordingHandle(FakeWire& wire, BoundAdapter opened)
        : m_wire(wire), m_openNow(wire.openNow), m_opened(std::move(opened))
    {
        ++m_wire.opened;
        ++*m_openNow;
    }
    ~RecordingHandle() override { --*m_openNow; }
    RecordingHandle(const RecordingHandle&) = delete;
    RecordingHandle& operator=(const RecordingHandle&) = delete;

    AdapterAddresses ownAddresses() override { return m_wire.own; }
    BoundAdapter boundAdapter() override
    {
        const auto renamed = m_wire.renamed.find(m_opened.index);
        return {m_opened.index, renamed != m_wire.renamed.end() ? renamed->second : m_opened.name};
    }
    bool askArp(const UdpFrameEncoder::Ipv4& target, int waitMs, UdpFrameEncoder::Mac& mac) override
    {
        std::lock_guard<std::mutex> lock(m_wire.mutex);
        m_wire.arpAsked.push_back({target, waitMs});
        const UdpFrameEncoder::Ipv4 gateway{{m_wire.own.ipv4[0], m_wire.own.ipv4[1], m_wire.own.ipv4[2], 1}};
        if (!m_wire.arpAnswer || target != gateway)
            return false;
        mac = *m_wire.arpAnswer;
        return true;
    }
    bool sendFrame(const std::uint8_t* frame, std::size_t size) override
    {
        if (m_wire.onSend)
            m_wire.onSend();
        std::lock_guard<std::mutex> lock(m_wire.mutex);
        m_wire.sent.emplace_back(frame, frame + size);
        m_wire.recorded.notify_all();
        return m_wire.sendSucceeds;
    }
    // Waits as a real adapter would: until the next read arrives, or `waitMs` has passed.
    ReadResult nextPacket(int waitMs, const std::uint8_t** data, std::size_t* captured,
                          std::size_t* wire) override
    {
        if (m_wire.reads.empty() || m_wire.reads.front().arrivesAfterMs > waitMs) {
            if (!m_wire.reads.empty())
                m_wire.reads.front().arrivesAfterMs -= waitMs;
            advance(waitMs);
            return ReadResult::Timeout;
        }
        advance(m_wire.reads.front().arrivesAfterMs);
        m_current = m_wire.reads.front();
        m_wire.reads.pop_front();
        *data = m_current.data.data();
        *captured = m_current.data.size();
        *wire = m_current.wireLength;
        return m_current.result;
    }

private:
    void advance(int ms)
    {
        if (m_wire.clock)
            m_wire.clock->advance(std::chrono::milliseconds(ms));
    }

    FakeWire& m_wire;
    std::shared_ptr<std::atomic<int>> m_openNow;
    BoundAdapter m_opened;
    FakeWire::Read m_current;
};

class FakeBackend final : public CaptureBackend
{
public:
    FakeBackend(FakeWire& wire, QList<CaptureDeviceInfo> devices, bool listOk = true,
                CaptureOpenError openFailure = CaptureOpenError::None)
        : m_wire(wire), m_devices(std::move(devices)), m_listOk(listOk), m_openFailure(openFailure)
    {
    }
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error) override
    {
        if (!m_listOk) {
            error = QStringLiteral("no access");
            return false;
        }
        devices = listedNow();
        return true;
    }
    std::unique_ptr<CaptureHandle> open(const QString& name, const CaptureOpenOptions& options,
                                        CaptureOpenError& failure, QString& error) override
    {
        EXPECT_EQ(options.snapLength, 1000);
        EXPECT_FALSE(options.promiscuous);
        EXPECT_EQ(options.readTimeoutMs, 1);
        failure = m_openFailure;
        if (failure != CaptureOpenError::None) {
            error =
                failure == CaptureOpenError::NoPermission ? QStringLiteral("needs cap_net_raw") : QString();
            return nullptr;
        }
        return std::make_unique<RecordingHandle>(m_wire, BoundAdapter{indexOf(name), name});
    }

private:
    // The adapters with the names they have now.
    QList<CaptureDeviceInfo> listedNow() const
    {
        QList<CaptureDeviceInfo> devices = m_devices;
        for (const auto& [index, name] : m_wire.renamed)
            devices[index - 1].name = name;
        return devices;
    }
    // The index of the adapter called `name` now (0 for none).
    int indexOf(const QString& name) const
    {
        const QList<CaptureDeviceInfo> devices = listedNow();
        for (int i = 0; i < devices.size(); ++i) {
            if (devices.at(i).name == name)
                return i + 1;
        }
        return 0;
    }

    FakeWire& m_wire;
    QList<CaptureDeviceInfo> m_devices;
    bool m_listOk;
    CaptureOpenError m_openFailure;
};

inline CaptureDeviceInfo device(const char* name, const char* description,
                                QList<CaptureDeviceInfo::Address> addresses = {}, bool loopback = false)
{
    return CaptureDeviceInfo{QString::fromLatin1(name), QString::fromLatin1(description), loopback,
                             addresses};
}

// Holds the adapter's sends until opened; used to keep a send task running.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool waiting = false;
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        waiting = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return waiting; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// The UDP payload of a recorded frame (after the Ethernet, IPv4 and UDP headers).
inline Bytes payloadOf(const Bytes& frame)
{
    return Bytes(frame.begin() + 42, frame.end());
}
