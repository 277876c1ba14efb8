#include "TvTuner.h"

#include "MediaLog.h"
#include "OptionStore.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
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

// The channel plans one or more countries share: broadcast channels and, where cable
// networks number their channels otherwise, cable channels (empty: as broadcast).
struct Region
{
    ChannelPlan broadcast;
    ChannelPlan cable;
};

// The UHF channels of ITU region 1 (8 MHz, bands IV and V).
constexpr ChannelBand kUhf = {21, 69, 471250, 8000};

// The Americas (also Korea, Taiwan, the Philippines, Myanmar): 6 MHz channels; cable
// channels 14 to 22 and 95 to 99 lie between the broadcast bands.
const Region kAmericas = {
    {{2, 4, 55250, 6000}, {5, 6, 77250, 6000}, {7, 13, 175250, 6000}, {14, 69, 471250, 6000}},
    {{2, 4, 55250, 6000},
     {5, 6, 77250, 6000},
     {7, 13, 175250, 6000},
     {14, 22, 121250, 6000},
     {23, 94, 217250, 6000},
     {95, 99, 91250, 6000},
     {100, 125, 649250, 6000}}};
const Region kJapan = {
    {{1, 3, 91250, 6000}, {4, 7, 171250, 6000}, {8, 12, 193250, 6000}, {13, 62, 471250, 6000}},
    {{1, 3, 91250, 6000},
     {4, 7, 171250, 6000},
     {8, 12, 193250, 6000},
     {13, 22, 109250, 6000},
     {23, 63, 223250, 6000}}};
const Region kChina = {{{1, 3, 49750, 8000},
                        {4, 5, 77250, 8000},
                        {6, 12, 168250, 8000},
                        {13, 24, 471250, 8000},
                        {25, 68, 607250, 8000}},
                       {}};
// CCIR B/G: E2 to E12 (7 MHz) and UHF. Cable adds the special channels S1 to S41 as
// channels 101 to 141 (S21 up, the hyperband, 8 MHz apart).
const Region kWesternEurope = {{{2, 4, 48250, 7000}, {5, 12, 175250, 7000}, kUhf},
                               {{2, 4, 48250, 7000},
                                {5, 12, 175250, 7000},
                                kUhf,
                                {101, 110, 105250, 7000},
                                {111, 120, 231250, 7000},
                                {121, 141, 303250, 8000}}};
// Italy's VHF channels A, B, C, D, E, F, G, H, H1 and H2 are channels 1 to 10.
const Region kItaly = {{{1, 1, 53750, 0},
                        {2, 2, 62250, 0},
                        {3, 3, 82250, 0},
                        {4, 4, 175250, 0},
                        {5, 5, 183750, 0},
                        {6, 6, 192250, 0},
                        {7, 7, 201250, 0},
                        {8, 8, 210250, 0},
                        {9, 10, 217250, 7000},
                        kUhf},
                       {}};
// OIRT D/K: R1 to R12 and UHF.
const Region kEasternEurope = {
    {{1, 1, 49750, 0}, {2, 2, 59250, 0}, {3, 5, 77250, 8000}, {6, 12, 175250, 8000}, kUhf}, {}};
// System I on UHF only (also Hong Kong, Macau, the Falklands).
const Region kUnitedKingdom = {{kUhf}, {}};
// Ireland's VHF channels A to J (no I) are channels 1 to 9.
const Region kIreland = {{{1, 3, 45750, 8000}, {4, 9, 175250, 8000}, kUhf}, {}};
// System L: France's own VHF channels 2 to 10 (2 to 4 in band I with the sound below the
// picture), UHF as elsewhere.
const Region kFrance = {{{2, 2, 55750, 0}, {3, 3, 60500, 0}, {4, 4, 63750, 0}, {5, 10, 176000, 8000}, kUhf},
                        {}};
// French-speaking Africa and France overseas (SECAM K1): 8 MHz channels 4 to 10 in band III.
const Region kFrenchAfrica = {{{4, 10, 175250, 8000}, kUhf}, {}};
// Southern Africa (System I): channels 4 to 11 and 13 (off the raster) in band III.
const Region kSouthAfrica = {{{4, 11, 175250, 8000}, {13, 13, 247430, 0}, kUhf}, {}};
// Australia: 7 MHz channels 0 to 12 and 28 to 69 (5A and 9A have no number here).
const Region kAustralia = {{{0, 0, 46250, 0},
                            {1, 2, 57250, 7000},
                            {3, 3, 86250, 0},
                            {4, 5, 95250, 7000},
                            {6, 9, 175250, 7000},
                            {10, 12, 209250, 7000},
                            {28, 69, 527250, 7000}},
                           {}};
const Region kNewZealand = {{{1, 1, 45250, 0}, {2, 3, 55250, 7000}, {4, 11, 175250, 7000}, kUhf}, {}};

constexpr std::uint64_t kNtscM = V4L2_STD_NTSC_M;
constexpr std::uint64_t kNtscJapan = V4L2_STD_NTSC_M_JP;
constexpr std::uint64_t kNtscKorea = V4L2_STD_NTSC_M_KR;
constexpr std::uint64_t kPalB = V4L2_STD_PAL_B;
constexpr std::uint64_t kPalBG = V4L2_STD_PAL_BG;
constexpr std::uint64_t kPalDK = V4L2_STD_PAL_DK;
constexpr std::uint64_t kPalI = V4L2_STD_PAL_I;
constexpr std::uint64_t kPalM = V4L2_STD_PAL_M;
constexpr std::uint64_t kPalN = V4L2_STD_PAL_N;
constexpr std::uint64_t kPalNc = V4L2_STD_PAL_Nc;
constexpr std::uint64_t kSecamBG = V4L2_STD_SECAM_B | V4L2_STD_SECAM_G;
constexpr std::uint64_t kSecamDK = V4L2_STD_SECAM_DK;
constexpr std::uint64_t kSecamK1 = V4L2_STD_SECAM_K1;
constexpr std::uint64_t kSecamL = V4L2_STD_SECAM_L;

struct Country
{
    long code;
    std::uint64_t standard; // V4L2 bits
    const Region* region;
};

// Every country by its international telephone code (Canada, sharing 1 with the United
// States, also as 2), with its last analogue standard and its channel plans.
constexpr Country kCountries[] = {
    {1, kNtscM, &kAmericas},          // United States and the rest of the North American numbering plan
    {2, kNtscM, &kAmericas},          // Canada
    {7, kSecamDK, &kEasternEurope},   // Russia, Kazakhstan
    {20, kPalBG, &kWesternEurope},    // Egypt
    {27, kPalI, &kSouthAfrica},       // South Africa
    {30, kPalBG, &kWesternEurope},    // Greece
    {31, kPalBG, &kWesternEurope},    // Netherlands
    {32, kPalBG, &kWesternEurope},    // Belgium
    {33, kSecamL, &kFrance},          // France
    {34, kPalBG, &kWesternEurope},    // Spain
    {36, kPalDK, &kEasternEurope},    // Hungary
    {39, kPalBG, &kItaly},            // Italy, Vatican City
    {40, kPalDK, &kEasternEurope},    // Romania
    {41, kPalBG, &kWesternEurope},    // Switzerland
    {43, kPalBG, &kWesternEurope},    // Austria
    {44, kPalI, &kUnitedKingdom},     // United Kingdom
    {45, kPalBG, &kWesternEurope},    // Denmark
    {46, kPalBG, &kWesternEurope},    // Sweden
    {47, kPalBG, &kWesternEurope},    // Norway
    {48, kPalDK, &kEasternEurope},    // Poland
    {49, kPalBG, &kWesternEurope},    // Germany
    {51, kNtscM, &kAmericas},         // Peru
    {52, kNtscM, &kAmericas},         // Mexico
    {53, kNtscM, &kAmericas},         // Cuba
    {54, kPalNc, &kAmericas},         // Argentina
    {55, kPalM, &kAmericas},          // Brazil
    {56, kNtscM, &kAmericas},         // Chile
    {57, kNtscM, &kAmericas},         // Colombia
    {58, kNtscM, &kAmericas},         // Venezuela
    {60, kPalBG, &kWesternEurope},    // Malaysia
    {61, kPalB, &kAustralia},         // Australia
    {62, kPalBG, &kWesternEurope},    // Indonesia
    {63, kNtscM, &kAmericas},         // Philippines
    {64, kPalBG, &kNewZealand},       // New Zealand
    {65, kPalBG, &kWesternEurope},    // Singapore
    {66, kPalBG, &kWesternEurope},    // Thailand
    {81, kNtscJapan, &kJapan},        // Japan
    {82, kNtscKorea, &kAmericas},     // South Korea
    {84, kPalDK, &kEasternEurope},    // Vietnam
    {86, kPalDK, &kChina},            // China
    {90, kPalBG, &kWesternEurope},    // Turkey
    {91, kPalBG, &kWesternEurope},    // India
    {92, kPalBG, &kWesternEurope},    // Pakistan
    {93, kPalDK, &kEasternEurope},    // Afghanistan
    {94, kPalBG, &kWesternEurope},    // Sri Lanka
    {95, kNtscM, &kAmericas},         // Myanmar
    {98, kSecamBG, &kWesternEurope},  // Iran
    {211, kPalBG, &kWesternEurope},   // South Sudan
    {212, kSecamBG, &kWesternEurope}, // Morocco
    {213, kPalBG, &kWesternEurope},   // Algeria
    {216, kSecamBG, &kWesternEurope}, // Tunisia
    {218, kSecamBG, &kWesternEurope}, // Libya
    {220, kPalBG, &kWesternEurope},   // Gambia
    {221, kSecamK1, &kFrenchAfrica},  // Senegal
    {222, kSecamBG, &kWesternEurope}, // Mauritania
    {223, kSecamK1, &kFrenchAfrica},  // Mali
    {224, kSecamK1, &kFrenchAfrica},  // Guinea
    {225, kSecamK1, &kFrenchAfrica},  // Cote d'Ivoire
    {226, kSecamK1, &kFrenchAfrica},  // Burkina Faso
    {227, kSecamK1, &kFrenchAfrica},  // Niger
    {228, kSecamK1, &kFrenchAfrica},  // Togo
    {229, kSecamK1, &kFrenchAfrica},  // Benin
    {230, kSecamBG, &kWesternEurope}, // Mauritius
    {231, kPalBG, &kWesternEurope},   // Liberia
    {232, kPalBG, &kWesternEurope},   // Sierra Leone
    {233, kPalBG, &kWesternEurope},   // Ghana
    {234, kPalBG, &kWesternEurope},   // Nigeria
    {235, kSecamK1, &kFrenchAfrica},  // Chad
    {236, kSecamK1, &kFrenchAfrica},  // Central African Republic
    {237, kPalBG, &kWesternEurope},   // Cameroon
    {238, kPalI, &kSouthAfrica},      // Cape Verde
    {239, kPalBG, &kWesternEurope},   // Sao Tome and Principe
    {240, kSecamBG, &kWesternEurope}, // Equatorial Guinea
    {241, kSecamK1, &kFrenchAfrica},  // Gabon
    {242, kSecamK1, &kFrenchAfrica},  // Republic of the Congo
    {243, kSecamK1, &kFrenchAfrica},  // Democratic Republic of the Congo
    {244, kPalI, &kSouthAfrica},      // Angola
    {245, kPalI, &kSouthAfrica},      // Guinea-Bissau
    {248, kPalBG, &kWesternEurope},   // Seychelles
    {249, kPalBG, &kWesternEurope},   // Sudan
    {250, kSecamK1, &kFrenchAfrica},  // Rwanda
    {251, kPalBG, &kWesternEurope},   // Ethiopia
    {252, kPalBG, &kWesternEurope},   // Somalia
    {253, kSecamK1, &kFrenchAfrica},  // Djibouti
    {254, kPalBG, &kWesternEurope},   // Kenya
    {255, kPalBG, &kWesternEurope},   // Tanzania
    {256, kPalBG, &kWesternEurope},   // Uganda
    {257, kSecamK1, &kFrenchAfrica},  // Burundi
    {258, kPalBG, &kWesternEurope},   // Mozambique
    {260, kPalBG, &kWesternEurope},   // Zambia
    {261, kSecamK1, &kFrenchAfrica},  // Madagascar
    {262, kSecamK1, &kFrenchAfrica},  // Reunion, Mayotte
    {263, kPalBG, &kWesternEurope},   // Zimbabwe
    {264, kPalI, &kSouthAfrica},      // Namibia
    {265, kPalBG, &kWesternEurope},   // Malawi
    {266, kPalI, &kSouthAfrica},      // Lesotho
    {267, kPalI, &kSouthAfrica},      // Botswana
    {268, kPalBG, &kWesternEurope},   // Eswatini
    {269, kSecamK1, &kFrenchAfrica},  // Comoros
    {290, kPalI, &kSouthAfrica},      // Saint Helena
    {291, kPalBG, &kWesternEurope},   // Eritrea
    {297, kNtscM, &kAmericas},        // Aruba
    {298, kPalBG, &kWesternEurope},   // Faroe Islands
    {299, kPalBG, &kWesternEurope},   // Greenland
    {350, kPalBG, &kWesternEurope},   // Gibraltar
    {351, kPalBG, &kWesternEurope},   // Portugal
    {352, kPalBG, &kWesternEurope},   // Luxembourg
    {353, kPalI, &kIreland},          // Ireland
    {354, kPalBG, &kWesternEurope},   // Iceland
    {355, kPalBG, &kWesternEurope},   // Albania
    {356, kPalBG, &kWesternEurope},   // Malta
    {357, kPalBG, &kWesternEurope},   // Cyprus
    {358, kPalBG, &kWesternEurope},   // Finland
    {359, kPalDK, &kEasternEurope},   // Bulgaria
    {370, kPalDK, &kEasternEurope},   // Lithuania
    {371, kPalDK, &kEasternEurope},   // Latvia
    {372, kPalDK, &kEasternEurope},   // Estonia
    {373, kPalDK, &kEasternEurope},   // Moldova
    {374, kSecamDK, &kEasternEurope}, // Armenia
    {375, kSecamDK, &kEasternEurope}, // Belarus
    {376, kPalBG, &kWesternEurope},   // Andorra
    {377, kSecamL, &kFrance},         // Monaco
    {378, kPalBG, &kItaly},           // San Marino
    {380, kSecamDK, &kEasternEurope}, // Ukraine
    {381, kPalBG, &kWesternEurope},   // Serbia
    {382, kPalBG, &kWesternEurope},   // Montenegro
    {383, kPalBG, &kWesternEurope},   // Kosovo
    {385, kPalBG, &kWesternEurope},   // Croatia
    {386, kPalBG, &kWesternEurope},   // Slovenia
    {387, kPalBG, &kWesternEurope},   // Bosnia and Herzegovina
    {389, kPalBG, &kWesternEurope},   // North Macedonia
    {420, kPalDK, &kEasternEurope},   // Czech Republic
    {421, kPalDK, &kEasternEurope},   // Slovakia
    {423, kPalBG, &kWesternEurope},   // Liechtenstein
    {500, kPalI, &kUnitedKingdom},    // Falkland Islands
    {501, kNtscM, &kAmericas},        // Belize
    {502, kNtscM, &kAmericas},        // Guatemala
    {503, kNtscM, &kAmericas},        // El Salvador
    {504, kNtscM, &kAmericas},        // Honduras
    {505, kNtscM, &kAmericas},        // Nicaragua
    {506, kNtscM, &kAmericas},        // Costa Rica
    {507, kNtscM, &kAmericas},        // Panama
    {508, kSecamK1, &kFrenchAfrica},  // Saint Pierre and Miquelon
    {509, kNtscM, &kAmericas},        // Haiti
    {590, kSecamK1, &kFrenchAfrica},  // Guadeloupe
    {591, kNtscM, &kAmericas},        // Bolivia
    {592, kNtscM, &kAmericas},        // Guyana
    {593, kNtscM, &kAmericas},        // Ecuador
    {594, kSecamK1, &kFrenchAfrica},  // French Guiana
    {595, kPalN, &kAmericas},         // Paraguay
    {596, kSecamK1, &kFrenchAfrica},  // Martinique
    {597, kNtscM, &kAmericas},        // Suriname
    {598, kPalN, &kAmericas},         // Uruguay
    {599, kNtscM, &kAmericas},        // Curacao, Caribbean Netherlands
    {670, kPalBG, &kWesternEurope},   // Timor-Leste
    {673, kPalBG, &kWesternEurope},   // Brunei
    {675, kPalB, &kAustralia},        // Papua New Guinea
    {679, kPalBG, &kNewZealand},      // Fiji
    {680, kNtscM, &kAmericas},        // Palau
    {681, kSecamK1, &kFrenchAfrica},  // Wallis and Futuna
    {682, kPalBG, &kNewZealand},      // Cook Islands
    {685, kPalBG, &kNewZealand},      // Samoa
    {687, kSecamK1, &kFrenchAfrica},  // New Caledonia
    {689, kSecamK1, &kFrenchAfrica},  // French Polynesia
    {691, kNtscM, &kAmericas},        // Micronesia
    {692, kNtscM, &kAmericas},        // Marshall Islands
    {850, kPalDK, &kEasternEurope},   // North Korea
    {852, kPalI, &kUnitedKingdom},    // Hong Kong
    {853, kPalI, &kUnitedKingdom},    // Macau
    {855, kPalBG, &kWesternEurope},   // Cambodia
    {856, kPalBG, &kWesternEurope},   // Laos
    {880, kPalBG, &kWesternEurope},   // Bangladesh
    {886, kNtscM, &kAmericas},        // Taiwan
    {960, kPalBG, &kWesternEurope},   // Maldives
    {961, kPalBG, &kWesternEurope},   // Lebanon
    {962, kPalBG, &kWesternEurope},   // Jordan
    {963, kPalBG, &kWesternEurope},   // Syria
    {964, kSecamBG, &kWesternEurope}, // Iraq
    {965, kPalBG, &kWesternEurope},   // Kuwait
    {966, kSecamBG, &kWesternEurope}, // Saudi Arabia
    {967, kPalBG, &kWesternEurope},   // Yemen
    {968, kPalBG, &kWesternEurope},   // Oman
    {970, kPalBG, &kWesternEurope},   // Palestine
    {971, kPalBG, &kWesternEurope},   // United Arab Emirates
    {972, kPalBG, &kWesternEurope},   // Israel
    {973, kPalBG, &kWesternEurope},   // Bahrain
    {974, kPalBG, &kWesternEurope},   // Qatar
    {975, kPalBG, &kWesternEurope},   // Bhutan
    {976, kSecamDK, &kEasternEurope}, // Mongolia
    {977, kPalBG, &kWesternEurope},   // Nepal
    {992, kSecamDK, &kEasternEurope}, // Tajikistan
    {993, kSecamDK, &kEasternEurope}, // Turkmenistan
    {994, kSecamDK, &kEasternEurope}, // Azerbaijan
    {995, kSecamDK, &kEasternEurope}, // Georgia
    {996, kSecamDK, &kEasternEurope}, // Kyrgyzstan
    {998, kSecamDK, &kEasternEurope}, // Uzbekistan
};

// A country named twice would hide its second line.
constexpr bool codesAreUnique()
{
    for (std::size_t i = 0; i < std::size(kCountries); ++i)
        for (std::size_t j = i + 1; j < std::size(kCountries); ++j)
            if (kCountries[i].code == kCountries[j].code)
                return false;
    return true;
}
static_assert(codesAreUnique(), "every telephone code names one country");

const Country* countryOf(long code)
{
    for (const Country& country : kCountries)
        if (country.code == code)
            return &country;
    return nullptr;
}

const ChannelPlan& planOf(const Country& country, long inputType)
{
    const Region& region = *country.region;
    return inputType == TvTuner::kCable && !region.cable.empty() ? region.cable : region.broadcast;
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
    const ChannelPlan& plan = planOf(*country, type);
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
    const ChannelPlan& plan = planOf(*country, currentInputType());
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
