#include "TvTuner.h"

#include "MediaLog.h"
#include "OptionStore.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// Channels `first` to `last`, the picture carrier of the first at `firstKHz`, the next
// ones `spacingKHz` apart.
struct ChannelBand
{
    long first;
    long last;
    std::uint32_t firstKHz;
    std::uint32_t spacingKHz;
};
using ChannelPlan = std::vector<ChannelBand>;

const ChannelPlan kUsBroadcast = {
    {2, 4, 55250, 6000}, {5, 6, 77250, 6000}, {7, 13, 175250, 6000}, {14, 69, 471250, 6000}};
const ChannelPlan kUsCable = {{2, 4, 55250, 6000},     {5, 6, 77250, 6000},    {7, 13, 175250, 6000},
                              {14, 22, 121250, 6000},  {23, 94, 217250, 6000}, {95, 99, 91250, 6000},
                              {100, 125, 649250, 6000}};
const ChannelPlan kJapanBroadcast = {
    {1, 3, 91250, 6000}, {4, 7, 171250, 6000}, {8, 12, 193250, 6000}, {13, 62, 471250, 6000}};
const ChannelPlan kJapanCable = {{1, 3, 91250, 6000},
                                 {4, 7, 171250, 6000},
                                 {8, 12, 193250, 6000},
                                 {13, 22, 109250, 6000},
                                 {23, 63, 223250, 6000}};
const ChannelPlan kChina = {{1, 3, 49750, 8000},
                            {4, 5, 77250, 8000},
                            {6, 12, 168250, 8000},
                            {13, 24, 471250, 8000},
                            {25, 68, 607250, 8000}};
const ChannelPlan kWesternEurope = {{2, 4, 48250, 7000}, {5, 12, 175250, 7000}, {21, 69, 471250, 8000}};

struct Country
{
    long code;
    std::uint64_t standard; // V4L2 bits
    const ChannelPlan* broadcast;
    const ChannelPlan* cable;
};

const Country kCountries[] = {
    {1, V4L2_STD_NTSC_M, &kUsBroadcast, &kUsCable},           // United States
    {2, V4L2_STD_NTSC_M, &kUsBroadcast, &kUsCable},           // Canada
    {31, V4L2_STD_PAL_BG, &kWesternEurope, &kWesternEurope},  // Netherlands
    {33, V4L2_STD_SECAM_L, &kWesternEurope, &kWesternEurope}, // France
    {34, V4L2_STD_PAL_BG, &kWesternEurope, &kWesternEurope},  // Spain
    {39, V4L2_STD_PAL_BG, &kWesternEurope, &kWesternEurope},  // Italy
    {44, V4L2_STD_PAL_I, &kWesternEurope, &kWesternEurope},   // United Kingdom
    {49, V4L2_STD_PAL_BG, &kWesternEurope, &kWesternEurope},  // Germany
    {81, V4L2_STD_NTSC_M_JP, &kJapanBroadcast, &kJapanCable}, // Japan
    {86, V4L2_STD_PAL_DK, &kChina, &kChina},                  // China
};

const Country* countryOf(long code)
{
    for (const Country& country : kCountries)
        if (country.code == code)
            return &country;
    return nullptr;
}

// The fine-tuning search: the channel's own frequency first, then ever further off.
constexpr std::int64_t kSearchStepHz = 250000;
constexpr int kSearchSteps = 4;

QString storeKey(long space)
{
    return QStringLiteral("Software\\Tavisco\\TV Tuner\\Space %1").arg(space);
}

QString storeName(long type, long channel)
{
    return QStringLiteral("%1-%2").arg(type).arg(channel);
}

} // namespace

std::unique_ptr<TvTuner> TvTuner::find(std::unique_ptr<CaptureDeviceNode> node, OptionStore* store)
{
    if (!node || !node->hasTuner())
        return nullptr;
    return std::unique_ptr<TvTuner>(new TvTuner(std::move(node), store));
}

TvTuner::TvTuner(std::unique_ptr<CaptureDeviceNode> node, OptionStore* store)
    : m_node(std::move(node)), m_store(store)
{
}

std::int64_t TvTuner::keptFineTuning(long type, long channel) const
{
    if (m_store) {
        // Kept as the 32-bit pattern of a signed offset.
        const std::optional<quint32> value =
            m_store->readDWord(storeKey(m_tuningSpace), storeName(type, channel));
        return value ? std::int64_t(std::int32_t(*value)) : 0;
    }
    const auto space = m_stored.find(m_tuningSpace);
    if (space == m_stored.end())
        return 0;
    const auto fine = space->second.find({type, channel});
    return fine == space->second.end() ? 0 : fine->second;
}

bool TvTuner::putCountryCode(long code)
{
    const Country* country = countryOf(code);
    if (!country) {
        qCInfo(lcMedia) << "no channel plan for country" << code;
        return false;
    }
    m_country = code;
    if (!m_node->setStandard(country->standard))
        qCInfo(lcMedia) << "the device keeps its video standard for country" << code;
    return true;
}

bool TvTuner::putTuningSpace(long space)
{
    m_tuningSpace = space;
    return true;
}

long TvTuner::currentInputType() const
{
    long index = 0;
    return connectInput(&index) ? inputType(index) : kAntenna;
}

std::uint64_t TvTuner::frequencyOf(long channel) const
{
    const Country* country = countryOf(m_country);
    if (!country)
        return 0;
    const long type = currentInputType();
    const ChannelPlan& plan = type == kCable ? *country->cable : *country->broadcast;
    for (const ChannelBand& band : plan) {
        if (channel < band.first || channel > band.last)
            continue;
        const std::int64_t hz =
            (std::int64_t(band.firstKHz) + std::int64_t(channel - band.first) * band.spacingKHz) * 1000;
        return std::uint64_t(hz + keptFineTuning(type, channel));
    }
    return 0;
}

bool TvTuner::putChannel(long channel)
{
    const std::uint64_t hz = frequencyOf(channel);
    if (hz == 0 || !m_node->setFrequency(hz))
        return false;
    m_channel = channel;
    return true;
}

TvTuner::Signal TvTuner::signalPresent() const
{
    const int strength = m_node->signalStrength();
    if (strength < 0)
        return Signal::NoStrength;
    return strength > 0 ? Signal::Present : Signal::None;
}

bool TvTuner::channelMinMax(long* minimum, long* maximum) const
{
    const Country* country = countryOf(m_country);
    if (!country || !minimum || !maximum)
        return false;
    const ChannelPlan& plan = currentInputType() == kCable ? *country->cable : *country->broadcast;
    *minimum = plan.front().first;
    *maximum = plan.front().last;
    for (const ChannelBand& band : plan) {
        *minimum = std::min(*minimum, band.first);
        *maximum = std::max(*maximum, band.last);
    }
    return true;
}

bool TvTuner::autoTune(long channel, bool* found)
{
    if (found)
        *found = false;
    // Searched from the plan's own frequency, without earlier fine tuning.
    const long type = currentInputType();
    const std::int64_t nominal = std::int64_t(frequencyOf(channel)) - keptFineTuning(type, channel);
    if (frequencyOf(channel) == 0 || !m_node->setFrequency(std::uint64_t(nominal)))
        return false;
    m_channel = channel;
    std::uint64_t low = 0;
    std::uint64_t high = UINT64_MAX;
    m_node->tunerRange(&low, &high);
    int best = m_node->signalStrength();
    std::int64_t bestOffset = 0;
    for (int step = 1; step <= kSearchSteps; ++step) {
        for (const int side : {1, -1}) {
            const std::int64_t offset = side * step * kSearchStepHz;
            const std::int64_t hz = nominal + offset;
            if (hz < std::int64_t(low) || std::uint64_t(hz) > high ||
                !m_node->setFrequency(std::uint64_t(hz)))
                continue;
            const int strength = m_node->signalStrength();
            if (strength > best) {
                best = strength;
                bestOffset = offset;
            }
        }
    }
    m_node->setFrequency(std::uint64_t(nominal + bestOffset));
    const bool signal = best > 0;
    if (signal)
        m_found[{type, channel}] = bestOffset;
    else
        m_found.erase({type, channel});
    if (found)
        *found = signal;
    return true;
}

bool TvTuner::storeAutoTune()
{
    bool saved = true;
    if (m_store) {
        const QString key = storeKey(m_tuningSpace);
        saved = m_store->createKey(key);
        for (const auto& entry : m_found)
            saved = saved && m_store->writeDWord(key, storeName(entry.first.first, entry.first.second),
                                                 quint32(std::int32_t(entry.second)));
    } else {
        FineTuning& stored = m_stored[m_tuningSpace];
        for (const auto& entry : m_found)
            stored[entry.first] = entry.second;
    }
    m_found.clear();
    return saved;
}

bool TvTuner::connectInput(long* index) const
{
    const int input = m_node->currentInput();
    if (input < 0 || !index)
        return false;
    *index = input;
    return true;
}

bool TvTuner::putInputType(long index, long type)
{
    if (type != kCable && type != kAntenna)
        return false;
    const std::vector<VideoInputInfo> inputs = m_node->inputs();
    if (std::none_of(inputs.begin(), inputs.end(),
                     [index](const VideoInputInfo& input) { return input.index == index; }))
        return false;
    m_inputTypes[index] = type;
    return true;
}

long TvTuner::inputType(long index) const
{
    const auto found = m_inputTypes.find(index);
    return found == m_inputTypes.end() ? kAntenna : found->second;
}

std::uint32_t TvTuner::tvFormat() const
{
    return analogStandardOf(m_node->standard());
}

std::uint32_t TvTuner::analogStandardOf(std::uint64_t v4l2Standard)
{
    const struct
    {
        std::uint64_t v4l2;
        std::uint32_t analog;
    } table[] = {
        {V4L2_STD_NTSC_M, 0x1},      {V4L2_STD_NTSC_M_KR, 0x1},    {V4L2_STD_NTSC_M_JP, 0x2},
        {V4L2_STD_NTSC_443, 0x4},    {V4L2_STD_PAL_B, 0x10},       {V4L2_STD_PAL_B1, 0x10},
        {V4L2_STD_PAL_D, 0x20},      {V4L2_STD_PAL_D1, 0x20},      {V4L2_STD_PAL_K, 0x20},
        {V4L2_STD_PAL_G, 0x40},      {V4L2_STD_PAL_H, 0x80},       {V4L2_STD_PAL_I, 0x100},
        {V4L2_STD_PAL_M, 0x200},     {V4L2_STD_PAL_N, 0x400},      {V4L2_STD_PAL_60, 0x800},
        {V4L2_STD_SECAM_B, 0x1000},  {V4L2_STD_SECAM_D, 0x2000},   {V4L2_STD_SECAM_G, 0x4000},
        {V4L2_STD_SECAM_H, 0x8000},  {V4L2_STD_SECAM_K, 0x10000},  {V4L2_STD_SECAM_K1, 0x20000},
        {V4L2_STD_SECAM_L, 0x40000}, {V4L2_STD_SECAM_LC, 0x80000}, {V4L2_STD_PAL_Nc, 0x100000},
    };
    std::uint32_t analog = 0;
    for (const auto& row : table)
        if (v4l2Standard & row.v4l2)
            analog |= row.analog;
    return analog;
}
