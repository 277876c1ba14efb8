/*
 * Implements CaptureDeviceNode over a SimulatedDeviceState that the test also holds, so a test can
 * set up the tuner range, stations, inputs and controls before handing the device over, and
 * inspect afterwards what was tuned or set. Each setter checks its argument against the state,
 * writes it and, for frequencies and controls, appends it to a log in call order; getters read the
 * state directly. Signal strength is derived from the stations map and the current frequency.
 */
#pragma once

#include "CaptureDeviceNode.h"

#include <linux/videodev2.h>

#include <map>
#include <memory>
#include <vector>

// A capture device with an analogue TV tuner, simulated: stations on chosen frequencies,
// two inputs (the tuner and a composite socket), the video standards of every country and
// four controls. Its state is shared, so a test still sees it after the device went into
// the code under test.
struct SimulatedDeviceState
{
    // When false, tunerRange and setFrequency refuse, frequency returns false and signalStrength
    // returns -1.
    bool tuner = true;
    // When false, signalStrength returns -1 even though a tuner is present.
    bool measuresSignal = true;
    DeviceFeatures features{false, true, false, false};
    // Picture carriers with a station, in hertz, and how strong each is; a station is
    // received within 100 kHz of its carrier.
    std::map<std::uint64_t, int> stations;
    // Together with highHz, the inclusive range setFrequency accepts: 44 MHz to 870 MHz.
    std::uint64_t lowHz = 44000000;
    std::uint64_t highHz = 870000000;
    // 0 until a frequency is set; tests also write it directly.
    std::uint64_t frequencyHz = 0;
    std::vector<std::uint64_t> tuned; // every frequency set, in order
    int input = 0;
    // When false, currentInput reports -1 instead of input.
    bool inputKnown = true;
    // setStandard accepts any value sharing at least one bit with V4L2_STD_ALL.
    std::uint64_t standard = V4L2_STD_PAL_BG;
    std::vector<DeviceControl> controls;
    std::vector<std::pair<std::uint32_t, std::int32_t>> changes; // every control set

    // Builds four controls in a fixed order (brightness, mute, power-line mode, pan reset), which
    // tests index as controls[0] to controls[3]. Brightness starts at 100, away from its default
    // of 128, so a test can tell the device's value from the default.
    SimulatedDeviceState()
    {
        DeviceControl brightness;
        brightness.id = V4L2_CID_BRIGHTNESS;
        brightness.name = QStringLiteral("Brightness");
        brightness.maximum = 255;
        brightness.defaultValue = 128;
        brightness.value = 100;
        DeviceControl mute;
        mute.id = V4L2_CID_AUDIO_MUTE;
        mute.name = QStringLiteral("Mute");
        mute.kind = DeviceControl::Kind::Boolean;
        mute.maximum = 1;
        DeviceControl mode;
        mode.id = V4L2_CID_POWER_LINE_FREQUENCY;
        mode.name = QStringLiteral("Power Line Frequency");
        mode.kind = DeviceControl::Kind::Menu;
        mode.maximum = 2;
        // The dialog test expects the menu editor to show the entry at index 1, "50 Hz".
        mode.value = 1;
        mode.menu = QStringList{QStringLiteral("Disabled"), QStringLiteral("50 Hz"), QStringLiteral("60 Hz")};
        DeviceControl reset;
        reset.id = V4L2_CID_PAN_RESET;
        reset.name = QStringLiteral("Pan, Reset");
        reset.kind = DeviceControl::Kind::Button;
        controls = {brightness, mute, mode, reset};
    }
};

class SimulatedCaptureDevice final : public CaptureDeviceNode
{
public:
    explicit SimulatedCaptureDevice(std::shared_ptr<SimulatedDeviceState> state) : m_state(std::move(state))
    {
    }

    QString name() const override { return QStringLiteral("Simulated TV card"); }
    DeviceFeatures features() const override { return m_state->features; }
    std::vector<VideoInputInfo> inputs() const override
    {
        return {VideoInputInfo{0, QStringLiteral("Television"), true, V4L2_STD_ALL},
                VideoInputInfo{1, QStringLiteral("Composite"), false, V4L2_STD_ALL}};
    }
    int currentInput() const override { return m_state->inputKnown ? m_state->input : -1; }
    bool setInput(int index) override
    {
        // Only the two inputs listed by inputs() are accepted.
        if (index < 0 || index > 1)
            return false;
        m_state->input = index;
        return true;
    }
    std::uint64_t standard() const override { return m_state->standard; }
    bool setStandard(std::uint64_t standard) override
    {
        // A standard with none of the known bits, such as 0, is refused and the stored one is
        // kept.
        if (!(standard & V4L2_STD_ALL))
            return false;
        m_state->standard = standard;
        return true;
    }
    bool hasTuner() const override { return m_state->tuner; }
    bool tunerRange(std::uint64_t* low, std::uint64_t* high) const override
    {
        // The outputs are left untouched when there is no tuner.
        if (!m_state->tuner)
            return false;
        *low = m_state->lowHz;
        *high = m_state->highHz;
        return true;
    }
    bool setFrequency(std::uint64_t hz) override
    {
        // Bounds are inclusive; a refused frequency leaves frequencyHz and tuned unchanged.
        if (!m_state->tuner || hz < m_state->lowHz || hz > m_state->highHz)
            return false;
        m_state->frequencyHz = hz;
        m_state->tuned.push_back(hz);
        return true;
    }
    bool frequency(std::uint64_t* hz) const override
    {
        *hz = m_state->frequencyHz;
        // The stored frequency is written even without a tuner, but the result is then false.
        return m_state->tuner;
    }
    int signalStrength() const override
    {
        if (!m_state->tuner || !m_state->measuresSignal)
            return -1;
        int strength = 0;
        for (const auto& station : m_state->stations) {
            // Signed so that a carrier above the tuned frequency gives a negative offset instead
            // of wrapping.
            const std::int64_t off = std::int64_t(m_state->frequencyHz) - std::int64_t(station.first);
            // Inclusive ±100 kHz window, strongest match wins: tuned to 83.25 MHz with a station
            // at 83.75 MHz gives off = -500000, so strength stays 0.
            if (off >= -100000 && off <= 100000)
                strength = std::max(strength, station.second);
        }
        return strength;
    }
    std::vector<DeviceControl> controls() const override { return m_state->controls; }
    bool setControl(std::uint32_t id, std::int32_t value) override
    {
        // The first control with the id decides; an id not in the list falls through to false.
        for (DeviceControl& control : m_state->controls) {
            if (control.id != id)
                continue;
            // Read-only controls refuse every value; buttons skip the range check because their
            // value is not stored.
            if (control.readOnly || (control.kind != DeviceControl::Kind::Button &&
                                     (value < control.minimum || value > control.maximum)))
                return false;
            // A button press is logged but leaves the control's stored value as it was.
            if (control.kind != DeviceControl::Kind::Button)
                control.value = value;
            m_state->changes.emplace_back(id, value);
            return true;
        }
        return false;
    }

private:
    std::shared_ptr<SimulatedDeviceState> m_state;
};
