#pragma once

#include "CaptureDeviceNode.h"

#include <cstdint>
#include <map>
#include <memory>

class OptionStore;

// An analogue TV tuner on a capture device: countries with their channel plans (the
// frequencies of the broadcast and cable channels) and video standards, channels, the
// cable or antenna type of each input, and the automatic search for the channels that
// carry a picture. Built on the device's tuner (CaptureDeviceNode). One thread at a time.
class TvTuner
{
public:
    // How the tuner answers whether a signal is present.
    enum class Signal
    {
        NoStrength = -1, // the tuner cannot measure it
        None = 0,
        Present = 1,
    };
    // Input types.
    static constexpr long kCable = 0;
    static constexpr long kAntenna = 1;

    // The tuner of `node`; null when the device has no analogue TV tuner. Stored fine
    // tuning is kept in `store` (not owned; it must outlive the tuner), so that it lasts
    // from one run to the next; without a store it lasts as long as the tuner.
    static std::unique_ptr<TvTuner> find(std::unique_ptr<CaptureDeviceNode> node,
                                         OptionStore* store = nullptr);

    CaptureDeviceNode& node() { return *m_node; }

    // Countries are named by their international telephone codes (Canada also by 2). False
    // for a code that names no country with analogue TV (nothing changes); else the
    // country's channel plans are chosen and the device is set to its video standard.
    bool putCountryCode(long code);
    long countryCode() const { return m_country; }
    // The tuning space names the set of fine-tuning results kept; by custom the country.
    bool putTuningSpace(long space);
    long tuningSpace() const { return m_tuningSpace; }

    // Tunes to `channel` of the plan of the country and the input's type (with the fine
    // tuning kept for it); false when the plan has no such channel or the device refuses
    // the frequency. The channel is kept when it was tuned.
    bool putChannel(long channel);
    long channel() const { return m_channel; }
    Signal signalPresent() const;

    bool channelMinMax(long* minimum, long* maximum) const;
    // Tunes to `channel` and searches around its frequency for the strongest signal;
    // `found` tells whether one was there. False when the channel cannot be tuned. The
    // fine tuning found is kept until StoreAutoTune.
    bool autoTune(long channel, bool* found);
    // Keeps the fine tuning of the last search for this tuning space; false when the store
    // cannot save it.
    bool storeAutoTune();

    // The input in use; false when the device cannot tell.
    bool connectInput(long* index) const;
    // Type 0 cable or 1 antenna of an input; false for other types or no such input.
    bool putInputType(long index, long type);
    // The type of an input (antenna until told otherwise).
    long inputType(long index) const;

    // The device's video standard in the system's analogue standard codes (below).
    std::uint32_t tvFormat() const;
    // The frequency of `channel` in the current plan with its fine tuning; 0 outside it.
    std::uint64_t frequencyOf(long channel) const;

    // Converts V4L2 standard bits to the system's analogue standard codes: NTSC_M 0x1,
    // NTSC_M_J 0x2, NTSC_433 0x4, PAL_B 0x10, PAL_D 0x20, PAL_G 0x40, PAL_H 0x80, PAL_I 0x100,
    // PAL_M 0x200, PAL_N 0x400, PAL_60 0x800, SECAM_B 0x1000, SECAM_D 0x2000, SECAM_G 0x4000,
    // SECAM_H 0x8000, SECAM_K 0x10000, SECAM_K1 0x20000, SECAM_L 0x40000, SECAM_L1 0x80000,
    // PAL_N_COMBO 0x100000.
    static std::uint32_t analogStandardOf(std::uint64_t v4l2Standard);

private:
    TvTuner(std::unique_ptr<CaptureDeviceNode> node, OptionStore* store);
    long currentInputType() const;
    // The fine tuning kept for a channel of an input type in the tuning space (0: none).
    std::int64_t keptFineTuning(long type, long channel) const;

    std::unique_ptr<CaptureDeviceNode> m_node;
    long m_country = 1;
    long m_tuningSpace = 1;
    long m_channel = 0;
    std::map<long, long> m_inputTypes;
    OptionStore* m_store = nullptr;
    // Fine tuning in hertz per input type and channel: kept per tuning space (where there
    // is no store), and found by the last search.
    using FineTuning = std::map<std::pair<long, long>, std::int64_t>;
    std::map<long, FineTuning> m_stored;
    FineTuning m_found;
};
