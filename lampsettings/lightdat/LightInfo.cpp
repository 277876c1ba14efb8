#include "LightInfo.h"

void LightInfo::CopyLightHeader(const LightInfo& other)
{
    std::vector<uint16_t> keptPins = std::move(pins);
    *this = other;
    pins = std::move(keptPins);
}

bool LightInfo::operator==(const LightInfo& o) const
{
    return name == o.name && icNum == o.icNum && useWhite == o.useWhite && whiteRate == o.whiteRate &&
           adjustRed == o.adjustRed && adjustGreen == o.adjustGreen && adjustBlue == o.adjustBlue &&
           adjustWhite == o.adjustWhite && rgbwModeFlag == o.rgbwModeFlag &&
           adjustAddBright == o.adjustAddBright && isClkReverse == o.isClkReverse &&
           isDataReverse == o.isDataReverse && isLatchReverse == o.isLatchReverse &&
           isOeReverse == o.isOeReverse && sup1 == o.sup1 && sup2 == o.sup2 && sup3 == o.sup3 &&
           sup4 == o.sup4 && grayBit == o.grayBit && gammaValue == o.gammaValue && pins == o.pins;
}

std::vector<LightInfo> defaultLights()
{
    LightInfo tm1812;
    tm1812.name = QStringLiteral("TM1812");
    tm1812.icNum = 20;
    for (uint16_t pin = 1; pin <= 12; ++pin)
        tm1812.pins.push_back(pin);

    LightInfo dmx512;
    dmx512.name = QStringLiteral("DMX512");
    dmx512.icNum = 5;
    dmx512.pins = {1, 2, 3};

    return {tm1812, dmx512};
}
