#pragma once

#include "CaptureDeviceNode.h"
#include "UniqueFd.h"

#include <chrono>
#include <memory>
#include <utility>

// A V4L2 video capture device node (/dev/videoN) as a CaptureDeviceNode. The node is
// opened non-blocking beside any picture stream of the same device. One thread at a time.
class V4l2DeviceNode final : public CaptureDeviceNode
{
public:
    // Null, with the reason in `why`, when `path` is no V4L2 video capture device.
    static std::unique_ptr<V4l2DeviceNode> open(const QString& path, QString* why);
    ~V4l2DeviceNode() override;

    V4l2DeviceNode(const V4l2DeviceNode&) = delete;
    V4l2DeviceNode& operator=(const V4l2DeviceNode&) = delete;

    QString name() const override { return m_name; }
    DeviceFeatures features() const override;
    std::vector<VideoInputInfo> inputs() const override;
    int currentInput() const override;
    bool setInput(int index) override;
    std::uint64_t standard() const override;
    bool setStandard(std::uint64_t standard) override;
    bool hasTuner() const override;
    bool tunerRange(std::uint64_t* lowHz, std::uint64_t* highHz) const override;
    bool setFrequency(std::uint64_t hz) override;
    bool frequency(std::uint64_t* hz) const override;
    int signalStrength() const override;
    std::vector<DeviceControl> controls() const override;
    bool setControl(std::uint32_t id, std::int32_t value) override;

private:
    explicit V4l2DeviceNode(UniqueFd fd) : m_fd(std::move(fd)) {}
    bool control(unsigned long request, void* argument) const;
    // Hertz per tuner frequency unit (62.5 kHz, or 62.5 Hz for fine tuners).
    double unitHz() const;

    UniqueFd m_fd;
    QString m_name;
    std::chrono::steady_clock::time_point m_tunedAt;
};
