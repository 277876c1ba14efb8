#pragma once

#include "LightInfo.h"

#include <string>
#include <vector>

// The lamp JSON handed to the lamp layout program: {"name": "lights", "count": N,
// "lights": [...]}, written by JsonCpp's styled writer, so the text is plain ASCII with
// every other character as a \u escape. Pure function, any thread.
namespace LightsJson {

// The text for `lights`, or an empty string when the library is empty.
std::string BuildLightsJson(const std::vector<LightInfo>& lights);

} // namespace LightsJson
