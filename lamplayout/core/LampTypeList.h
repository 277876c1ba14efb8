#pragma once

#include "LampTypeRecord.h"
#include "RavendoPlugin.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The lamp types of the lamp layout program: taken from the plug-in's lamp JSON, or the
// two built-in types when the plug-in gives nothing. GUI thread only.
namespace LampTypeList {

using LampTypes = std::vector<LampTypeRecord>;

// Most records and pins taken beyond what the JSON's arrays hold, where "count" or
// "pin-count" claims more (they come as empty records and 0 pins).
constexpr int kMaxLampTypes = 65535;
constexpr int kMaxPinsPerLamp = 1024;

// Appends "TM1812" and "DMX512"; `lampType` is set to each name in turn, so it ends as
// "DMX512".
void addBuiltInLampTypes(LampTypes& types, QString& lampType);

// Fills `types` from the lamp JSON text `json`: the built-in types are appended when the
// text is empty or not JSON; a document that is not an object leaves the list alone; any
// other document replaces the list (an empty list unless "name" is "lights" and "count"
// is above 0).
void readLampTypes(LampTypes& types, QString& lampType, const QByteArray& json);

// The plug-in's lamp JSON, copied out of the plug-in's buffer, which `release` gives back;
// empty when `getJsonLights` is null or the plug-in's library is empty.
QByteArray takeJsonLights(RavendoPlugin::GetJsonLights getJsonLights, RavendoPlugin::FreeJsonLights release);

// The same through a loaded plug-in.
QByteArray takeJsonLights(const RavendoPlugin& plugin);

} // namespace LampTypeList
