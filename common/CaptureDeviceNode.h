#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// What a capture device offers besides its picture, as the system's video device layer
// (V4L2) describes it: its inputs and analogue video standards, an analogue TV tuner,
// and its controls. Production opens the device node; tests use a simulated device.
// One thread at a time.

// One control of a device (brightness, volume, a mode list, a button).
struct DeviceControl
{
    enum class Kind
    {
        Integer,
        Boolean,
        Menu,   // `value` indexes `menu`; empty names are gaps the device leaves
        Button, // no value: setting any value presses it
    };
    std::uint32_t id = 0;
    QString name;
    Kind kind = Kind::Integer;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
    std::int32_t defaultValue = 0;
    std::int32_t value = 0;
    QStringList menu; // names of the entries minimum .. maximum
    bool readOnly = false;
};

// One video input of a device (a tuner, a composite or S-Video socket, a camera).
struct VideoInputInfo
{
    int index = 0;
    QString name;
    bool tuner = false;
    std::uint64_t standards = 0; // video standards the input takes (V4L2 bits); 0: none
};

// Which of the device kinds a capture device is, from what it offers.
struct DeviceFeatures
{
    bool externalTransport = false;  // a tape deck's transport control
    bool analogVideoDecoder = false; // analogue video standards to choose from
    bool vfwCaptureDialogs = false;  // a legacy driver's own dialogs
    bool audioInputMixer = false;    // audio inputs with their own levels
};

class CaptureDeviceNode
{
public:
    virtual ~CaptureDeviceNode() = default;

    virtual QString name() const = 0;
    virtual DeviceFeatures features() const = 0;

    virtual std::vector<VideoInputInfo> inputs() const = 0;
    // The input in use; -1 when the device cannot tell.
    virtual int currentInput() const = 0;
    virtual bool setInput(int index) = 0;
    // The video standard in use (V4L2 bits; 0 when unknown or none).
    virtual std::uint64_t standard() const = 0;
    virtual bool setStandard(std::uint64_t standard) = 0;

    // The analogue TV tuner: frequencies in hertz, signal strength 0 (none) to 65535.
    virtual bool hasTuner() const = 0;
    virtual bool tunerRange(std::uint64_t* lowHz, std::uint64_t* highHz) const = 0;
    virtual bool setFrequency(std::uint64_t hz) = 0;
    virtual bool frequency(std::uint64_t* hz) const = 0;
    // -1 when the tuner cannot measure the signal.
    virtual int signalStrength() const = 0;

    virtual std::vector<DeviceControl> controls() const = 0;
    virtual bool setControl(std::uint32_t id, std::int32_t value) = 0;
};
