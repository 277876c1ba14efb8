// The analogue TV tuner on a simulated TV card: channel plans of the countries, tuning
// and the signal, cable and antenna inputs, the automatic search with its fine tuning,
// and the standard codes.
#include "TvTuner.h"
#include "OptionStore.h"
#include "SimulatedCaptureDevice.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Rounds to the nearest hertz: adding 0.5 before truncation keeps a product like 247.43 * 1000000
// that lands a hair below 247430000 from becoming 247429999.
constexpr std::uint64_t MHz(double value)
{
    return std::uint64_t(value * 1000000.0 + 0.5);
}

class TvTunerTest : public ::testing::Test
{
protected:
    // The state pointer stays here so tests can read and change the card after TvTuner::find has
    // taken ownership of the device.
    void SetUp() override
    {
        m_state = std::make_shared<SimulatedDeviceState>();
        m_tuner = TvTuner::find(std::make_unique<SimulatedCaptureDevice>(m_state));
        // Failing here stops the test body from running without a tuner.
        ASSERT_NE(m_tuner, nullptr);
    }
    std::shared_ptr<SimulatedDeviceState> m_state;
    std::unique_ptr<TvTuner> m_tuner;
};

TEST(TvTunerFind, OnlyADeviceWithATunerHasOne)
{
    auto state = std::make_shared<SimulatedDeviceState>();
    state->tuner = false;
    // With the tuner flag cleared the device has no tuner, and find is expected to return null for
    // it as well as for no device at all.
    EXPECT_EQ(TvTuner::find(std::make_unique<SimulatedCaptureDevice>(state)), nullptr);
    EXPECT_EQ(TvTuner::find(nullptr), nullptr);
}

// Picture carriers of the broadcast and cable channel plans, from their published channel
// tables: a few countries of every plan.
TEST_F(TvTunerTest, ChannelsTuneToTheirCountrysCarriers)
{
    // Each row holds a country code, an input type, a channel and the carrier expected for it.
    const struct
    {
        long country;
        long inputType;
        long channel;
        std::uint64_t hz; // 0: no such channel
    } rows[] = {
        {1, TvTuner::kAntenna, 2, MHz(55.25)},
        {1, TvTuner::kAntenna, 6, MHz(83.25)},
        {1, TvTuner::kAntenna, 7, MHz(175.25)},
        {1, TvTuner::kAntenna, 14, MHz(471.25)},
        {1, TvTuner::kAntenna, 69, MHz(801.25)},
        {1, TvTuner::kAntenna, 1, 0},
        {1, TvTuner::kAntenna, 70, 0},
        {1, TvTuner::kCable, 14, MHz(121.25)},
        {1, TvTuner::kCable, 23, MHz(217.25)},
        {1, TvTuner::kCable, 95, MHz(91.25)},
        {1, TvTuner::kCable, 125, MHz(799.25)},
        {86, TvTuner::kAntenna, 1, MHz(49.75)},
        {86, TvTuner::kAntenna, 6, MHz(168.25)},
        {86, TvTuner::kAntenna, 13, MHz(471.25)},
        {86, TvTuner::kAntenna, 25, MHz(607.25)},
        {81, TvTuner::kAntenna, 4, MHz(171.25)},
        {81, TvTuner::kAntenna, 13, MHz(471.25)},
        {49, TvTuner::kAntenna, 5, MHz(175.25)},
        {49, TvTuner::kAntenna, 21, MHz(471.25)},
        {49, TvTuner::kAntenna, 15, 0},
        {55, TvTuner::kAntenna, 13, MHz(211.25)}, // Brazil (PAL-M on the American plan)
        {54, TvTuner::kCable, 99, MHz(115.25)},   // Argentina, cable
        {82, TvTuner::kAntenna, 14, MHz(471.25)}, // South Korea
        {7, TvTuner::kAntenna, 1, MHz(49.75)},    // Russia: R1
        {7, TvTuner::kAntenna, 2, MHz(59.25)},    // R2
        {7, TvTuner::kAntenna, 3, MHz(77.25)},    // R3
        {7, TvTuner::kAntenna, 12, MHz(223.25)},  // R12
        {48, TvTuner::kAntenna, 69, MHz(855.25)}, // Poland: UHF 69
        {39, TvTuner::kAntenna, 1, MHz(53.75)},   // Italy: A
        {39, TvTuner::kAntenna, 3, MHz(82.25)},   // C
        {39, TvTuner::kAntenna, 5, MHz(183.75)},  // E
        {39, TvTuner::kAntenna, 10, MHz(224.25)}, // H2
        {39, TvTuner::kAntenna, 11, 0},
        {33, TvTuner::kAntenna, 2, MHz(55.75)},  // France: L2
        {33, TvTuner::kAntenna, 3, MHz(60.5)},   // L3
        {33, TvTuner::kAntenna, 5, MHz(176.0)},  // L5
        {33, TvTuner::kAntenna, 10, MHz(216.0)}, // L10
        {33, TvTuner::kAntenna, 21, MHz(471.25)},
        {44, TvTuner::kAntenna, 21, MHz(471.25)}, // United Kingdom: UHF only
        {44, TvTuner::kAntenna, 5, 0},
        {353, TvTuner::kAntenna, 1, MHz(45.75)},  // Ireland: A
        {353, TvTuner::kAntenna, 9, MHz(215.25)}, // J
        {27, TvTuner::kAntenna, 4, MHz(175.25)},  // South Africa
        {27, TvTuner::kAntenna, 13, MHz(247.43)},
        {27, TvTuner::kAntenna, 12, 0},
        {61, TvTuner::kAntenna, 0, MHz(46.25)}, // Australia
        {61, TvTuner::kAntenna, 3, MHz(86.25)},
        {61, TvTuner::kAntenna, 5, MHz(102.25)},
        {61, TvTuner::kAntenna, 10, MHz(209.25)},
        {61, TvTuner::kAntenna, 28, MHz(527.25)},
        {61, TvTuner::kAntenna, 21, 0},
        {64, TvTuner::kAntenna, 1, MHz(45.25)}, // New Zealand
        {64, TvTuner::kAntenna, 11, MHz(224.25)},
        {221, TvTuner::kAntenna, 4, MHz(175.25)},  // Senegal
        {49, TvTuner::kCable, 101, MHz(105.25)},   // Germany, cable: S1
        {49, TvTuner::kCable, 111, MHz(231.25)},   // S11
        {49, TvTuner::kCable, 121, MHz(303.25)},   // S21
        {49, TvTuner::kCable, 141, MHz(463.25)},   // S41
        {49, TvTuner::kCable, 12, MHz(224.25)},    // E12
        {49, TvTuner::kAntenna, 121, 0},           // not on the air
        {852, TvTuner::kAntenna, 69, MHz(855.25)}, // Hong Kong
        {86, TvTuner::kCable, 13, MHz(471.25)},    // China: cable as broadcast
    };
    // One tuner serves every row, so each row sets its country and input type afresh.
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "country " << row.country << " type " << row.inputType << " channel " << row.channel);
        ASSERT_TRUE(m_tuner->putCountryCode(row.country));
        // Input 0 is the tuner input, first in the simulated card's list.
        ASSERT_TRUE(m_tuner->putInputType(0, row.inputType));
        // Cleared so that a refused channel shows as the device left at 0 and not at the previous
        // row's carrier.
        m_state->frequencyHz = 0;
        EXPECT_EQ(m_tuner->frequencyOf(row.channel), row.hz);
        // putChannel must succeed exactly when the plan has a carrier, and then leave the device
        // on it.
        EXPECT_EQ(m_tuner->putChannel(row.channel), row.hz != 0);
        EXPECT_EQ(m_state->frequencyHz, row.hz);
    }
}

TEST_F(TvTunerTest, ChannelRangesFollowTheRegionsPlans)
{
    const struct
    {
        long country;
        long inputType;
        long minimum;
        long maximum;
    } rows[] = {
        {1, TvTuner::kCable, 2, 125},    {81, TvTuner::kAntenna, 1, 62}, {61, TvTuner::kAntenna, 0, 69},
        {44, TvTuner::kAntenna, 21, 69}, {49, TvTuner::kCable, 2, 141},  {86, TvTuner::kAntenna, 1, 68},
    };
    // channelMinMax must report the bounds for the current country and input type.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.country);
        ASSERT_TRUE(m_tuner->putCountryCode(row.country));
        ASSERT_TRUE(m_tuner->putInputType(0, row.inputType));
        // Started at -1 so an output that is never written fails the comparison.
        long minimum = -1;
        long maximum = -1;
        ASSERT_TRUE(m_tuner->channelMinMax(&minimum, &maximum));
        EXPECT_EQ(minimum, row.minimum);
        EXPECT_EQ(maximum, row.maximum);
    }
}

// Each country's standard on the device, and what the device then reports in the
// system's analogue standard codes.
TEST_F(TvTunerTest, CountriesSetTheirStandardAndUnknownOnesChangeNothing)
{
    // Each row holds a country, the V4L2 standard expected on the device after putCountryCode, and
    // the code tvFormat is expected to report.
    const struct
    {
        long country;
        std::uint64_t standard;
        std::uint32_t analog;
    } rows[] = {
        {1, V4L2_STD_NTSC_M, 0x1},
        {2, V4L2_STD_NTSC_M, 0x1},
        {81, V4L2_STD_NTSC_M_JP, 0x2},
        {82, V4L2_STD_NTSC_M_KR, 0x1},
        {86, V4L2_STD_PAL_DK, 0x20},
        {44, V4L2_STD_PAL_I, 0x100},
        {27, V4L2_STD_PAL_I, 0x100},
        {49, V4L2_STD_PAL_BG, 0x50},
        {61, V4L2_STD_PAL_B, 0x10},
        {55, V4L2_STD_PAL_M, 0x200},
        {598, V4L2_STD_PAL_N, 0x400},
        {54, V4L2_STD_PAL_Nc, 0x100000},
        {7, V4L2_STD_SECAM_D | V4L2_STD_SECAM_K | V4L2_STD_SECAM_K1, 0x32000},
        {98, V4L2_STD_SECAM_B | V4L2_STD_SECAM_G, 0x5000},
        {221, V4L2_STD_SECAM_K1, 0x20000},
        {33, V4L2_STD_SECAM_L, 0x40000},
    };
    // The rows run in order on one tuner, so the last row, country 33, leaves the country and
    // SECAM L standard that the loop for unknown codes then expects to stay.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.country);
        ASSERT_TRUE(m_tuner->putCountryCode(row.country));
        EXPECT_EQ(m_tuner->countryCode(), row.country);
        EXPECT_EQ(m_state->standard, row.standard);
        EXPECT_EQ(m_tuner->tvFormat(), row.analog);
    }
    // Unknown codes, 0 and negatives among them, are refused and must leave both the stored
    // country and the device's standard as they were.
    for (const long unknown : {999L, 0L, -1L, 3L, 888L, 100000L}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(m_tuner->putCountryCode(unknown));
        EXPECT_EQ(m_tuner->countryCode(), 33);
        EXPECT_EQ(m_state->standard, V4L2_STD_SECAM_L);
    }
}

TEST_F(TvTunerTest, SignalIsPresentOnlyWhereAStationIs)
{
    // One station right on channel 6's carrier in country 1's plan (83.25 MHz, as in the table
    // above); channel 7 at 175.25 MHz is far outside the card's 100 kHz window.
    m_state->stations = {{MHz(83.25), 40000}};
    ASSERT_TRUE(m_tuner->putCountryCode(1));
    ASSERT_TRUE(m_tuner->putChannel(6));
    EXPECT_EQ(m_tuner->signalPresent(), TvTuner::Signal::Present);
    ASSERT_TRUE(m_tuner->putChannel(7));
    EXPECT_EQ(m_tuner->signalPresent(), TvTuner::Signal::None);
    EXPECT_EQ(m_tuner->channel(), 7);
    // Country 1's broadcast plan has no channel 1, so putChannel fails and channel() still reports
    // 7.
    EXPECT_FALSE(m_tuner->putChannel(1));
    EXPECT_EQ(m_tuner->channel(), 7) << "a channel that cannot be tuned is not kept";
    m_state->measuresSignal = false;
    // With measurement off the card returns -1, which the tuner is expected to report as
    // NoStrength rather than None.
    EXPECT_EQ(m_tuner->signalPresent(), TvTuner::Signal::NoStrength);
}

TEST_F(TvTunerTest, InputTypesBelongToExistingInputs)
{
    long input = -1;
    ASSERT_TRUE(m_tuner->connectInput(&input));
    // The tuner is expected to connect to the card's current input, 0.
    EXPECT_EQ(input, 0);
    EXPECT_EQ(m_tuner->inputType(0), TvTuner::kAntenna) << "antenna until told otherwise";
    // Input types are kept per input: setting input 1 to cable leaves input 0 an antenna.
    EXPECT_TRUE(m_tuner->putInputType(1, TvTuner::kCable));
    EXPECT_EQ(m_tuner->inputType(1), TvTuner::kCable);
    EXPECT_EQ(m_tuner->inputType(0), TvTuner::kAntenna);
    EXPECT_FALSE(m_tuner->putInputType(0, 2)) << "neither cable nor antenna";
    // The card has only inputs 0 and 1.
    EXPECT_FALSE(m_tuner->putInputType(5, TvTuner::kCable)) << "no such input";
    m_state->inputKnown = false;
    // With the card unable to report its current input, connectInput is expected to fail.
    EXPECT_FALSE(m_tuner->connectInput(&input));
}

TEST_F(TvTunerTest, AutoTuneFindsAStationBesideItsCarrierAndKeepsItOnlyWhenStored)
{
    // The station of channel 6 sends half a megahertz above its carrier.
    m_state->stations = {{MHz(83.75), 30000}};
    // Country 1 puts channel 6 at 83.25 MHz; the station 500 kHz above is outside the card's 100
    // kHz window there, so autoTune has to step away from the carrier to find it.
    ASSERT_TRUE(m_tuner->putCountryCode(1));
    bool found = false;
    ASSERT_TRUE(m_tuner->autoTune(6, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(m_state->frequencyHz, MHz(83.75)) << "left on the strongest signal";
    // Until storeAutoTune, frequencyOf still gives the plan's carrier.
    EXPECT_EQ(m_tuner->frequencyOf(6), MHz(83.25)) << "not kept before it is stored";
    ASSERT_TRUE(m_tuner->storeAutoTune());
    EXPECT_EQ(m_tuner->frequencyOf(6), MHz(83.75));
    // Channel 6 now tunes to the stored 83.75 MHz, where the station is received.
    ASSERT_TRUE(m_tuner->putChannel(6));
    EXPECT_EQ(m_tuner->signalPresent(), TvTuner::Signal::Present);

    // Fine tuning belongs to its tuning space.
    ASSERT_TRUE(m_tuner->putTuningSpace(2));
    // Tuning space 2 has no fine tuning stored, so the channel is back at its plan carrier; space
    // 1 is set again before the next searches.
    EXPECT_EQ(m_tuner->frequencyOf(6), MHz(83.25));
    ASSERT_TRUE(m_tuner->putTuningSpace(1));

    ASSERT_TRUE(m_tuner->autoTune(7, &found));
    // No station lies near channel 7's carrier, so the call succeeds but finds nothing.
    EXPECT_FALSE(found);
    // A channel outside the plan makes autoTune fail, and found stays false.
    EXPECT_FALSE(m_tuner->autoTune(1, &found)) << "no channel 1 in the plan";
    EXPECT_FALSE(found);
}

TEST(TvTunerStore, StoredFineTuningLastsIntoTheNextTunerOfTheStore)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OptionStore store(dir.filePath(QStringLiteral("options.json")));
    auto state = std::make_shared<SimulatedDeviceState>();
    // 250 kHz from the carrier is outside the card's 100 kHz window, so only a search finds this
    // station.
    state->stations = {{MHz(83.0), 30000}}; // a quarter megahertz below channel 6
    {
        // The first tuner is destroyed at the closing brace, before the store is read again; the
        // test expects the stored fine tuning to be in the file by then.
        std::unique_ptr<TvTuner> tuner =
            TvTuner::find(std::make_unique<SimulatedCaptureDevice>(state), &store);
        ASSERT_TRUE(tuner->putCountryCode(1));
        bool found = false;
        ASSERT_TRUE(tuner->autoTune(6, &found));
        ASSERT_TRUE(found);
        ASSERT_TRUE(tuner->storeAutoTune());
    }
    // A second store over the same file sees only what the first one wrote.
    OptionStore reread(dir.filePath(QStringLiteral("options.json")));
    std::unique_ptr<TvTuner> next = TvTuner::find(std::make_unique<SimulatedCaptureDevice>(state), &reread);
    ASSERT_TRUE(next->putCountryCode(1));
    // Channel 6 comes back at the stored 83.0 MHz; channel 7, never searched, keeps its plan
    // carrier of 175.25 MHz.
    EXPECT_EQ(next->frequencyOf(6), MHz(83.0));
    EXPECT_EQ(next->frequencyOf(7), MHz(175.25));
}

// The system's analogue standard codes of the device's V4L2 standards.
TEST(TvTunerStandards, V4l2StandardsBecomeAnalogueStandardCodes)
{
    // Rows pair V4L2 standards with expected codes; 0 maps to 0, and the combined PAL_BG maps to
    // 0x50, the OR of PAL_B's 0x10 and PAL_G's 0x40.
    const struct
    {
        std::uint64_t v4l2;
        std::uint32_t analog;
    } rows[] = {
        {0, 0},
        {V4L2_STD_NTSC_M, 0x1},
        {V4L2_STD_NTSC_M_JP, 0x2},
        {V4L2_STD_NTSC_443, 0x4},
        {V4L2_STD_PAL_B, 0x10},
        {V4L2_STD_PAL_DK, 0x20},
        {V4L2_STD_PAL_G, 0x40},
        {V4L2_STD_PAL_I, 0x100},
        {V4L2_STD_PAL_M, 0x200},
        {V4L2_STD_PAL_Nc, 0x100000},
        {V4L2_STD_SECAM_B, 0x1000},
        {V4L2_STD_SECAM_L, 0x40000},
        {V4L2_STD_PAL_BG, 0x50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.v4l2);
        // analogStandardOf is called on the class, with no tuner or device.
        EXPECT_EQ(TvTuner::analogStandardOf(row.v4l2), row.analog);
    }
}

} // namespace
