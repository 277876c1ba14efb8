#pragma once

#include <QString>

#include <memory>

// GStreamer's element type, declared as GStreamer declares it, so that headers of this
// library need not include GStreamer's.
using GstElement = struct _GstElement;

// Drops one reference of a GStreamer object.
struct GstObjectDeleter
{
    void operator()(GstElement* element) const;
};
// One owned (non-floating) reference to an element.
using GstElementPtr = std::unique_ptr<GstElement, GstObjectDeleter>;

namespace GstSupport {

// Initialises GStreamer once per process; false (and logged) when it cannot start. Any thread.
bool ensureInitialised();

// Takes a newly made element (floating or not) into an owned reference; null stays null.
GstElementPtr adopt(GstElement* element);

// An element of the factory `name`, or null when this machine has no such factory.
GstElementPtr makeElement(const char* factory, const char* name = nullptr);

} // namespace GstSupport
