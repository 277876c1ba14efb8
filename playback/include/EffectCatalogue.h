#pragma once

#include "QuilletExport.h"

#include <cstdint>
#include <vector>

// The effects the text window draws (PlaybackCodes.h names their ids), each with the
// language key under which the property panels offer it. The panels' effect lists are taken
// from here: the entries with a key are the transitions in list order, so that an entry's
// position is its id less EffectId::Static. Fixed data; any thread.
namespace EffectCatalogue {

struct Entry
{
    std::int32_t id;
    const char* key; // null: no list offers the effect, callers set its id themselves
};

// Every effect id in ascending order.
QUILLET_EXPORT const std::vector<Entry>& entries();
// The key of effect `id`; null for an id without a key or without an effect.
QUILLET_EXPORT const char* keyOf(std::int32_t id);

} // namespace EffectCatalogue
