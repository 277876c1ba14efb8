#include "LightsJson.h"

#include <json/json.h>

namespace LightsJson {
namespace {

Json::Value lightObject(const LightInfo& light, int id)
{
    Json::Value o(Json::objectValue);
    o["id"] = id;
    o["light-name"] = light.name.toUtf8().toStdString();
    o["ic-num"] = light.icNum;
    o["use-white"] = light.useWhite;
    o["white-rate"] = light.whiteRate;
    o["adjust-blue"] = light.adjustBlue;
    o["adjust-green"] = light.adjustGreen;
    o["adjust-red"] = light.adjustRed;
    o["adjust-white"] = light.adjustWhite;
    o["is-oe-reverse"] = light.isOeReverse;
    o["is-latch-reverse"] = light.isLatchReverse;
    o["is-data-reverse"] = light.isDataReverse;
    o["is-clk-reverse"] = light.isClkReverse;
    o["rgbw-mode-flag"] = light.rgbwModeFlag;
    o["adjust-add-bright"] = light.adjustAddBright;
    o["sup1"] = int(light.sup1);
    o["sup2"] = int(light.sup2);
    o["sup3"] = int(light.sup3);
    o["sup4"] = int(light.sup4);
    o["grayBit"] = light.grayBit;
    o["gammaValue"] = double(light.gammaValue);
    o["pin-count"] = int(light.pins.size());
    for (uint16_t pin : light.pins)
        o["pin"].append(int(pin)); // no pins, no "pin" member
    return o;
}

} // namespace

std::string BuildLightsJson(const std::vector<LightInfo>& lights)
{
    if (lights.empty())
        return {};
    Json::Value root(Json::objectValue);
    root["name"] = "lights";
    root["count"] = int(lights.size());
    Json::Value array(Json::arrayValue);
    for (size_t j = 0; j < lights.size(); ++j)
        array.append(lightObject(lights[j], int(j)));
    root["lights"] = array;
    return root.toStyledString();
}

} // namespace LightsJson
