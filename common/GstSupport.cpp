/*
 * Wraps GStreamer start-up and element ownership. ensureInitialised starts the library once per
 * process, makeElement builds an element only after that succeeds, and adopt turns a new element's
 * reference into the one a GstElementPtr later drops.
 */
#include "GstSupport.h"

#include "MediaLog.h"

#include <gst/gst.h>

#include <mutex>

void GstObjectDeleter::operator()(GstElement* element) const
{
    if (element)
        gst_object_unref(element);
}

namespace GstSupport {

bool ensureInitialised()
{
    static std::once_flag once;
    static bool initialised = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        initialised = gst_init_check(nullptr, nullptr, &error);
        if (!initialised) {
            qCWarning(lcMedia) << "GStreamer cannot start:" << (error ? error->message : "unknown error");
            g_clear_error(&error);
        }
    });
    return initialised;
}

GstElementPtr adopt(GstElement* element)
{
    if (!element)
        return nullptr;
    // ref_sink takes over a floating reference, or adds one to an already owned element, so the
    // deleter's single unref always balances it.
    gst_object_ref_sink(element);
    return GstElementPtr(element);
}

GstElementPtr makeElement(const char* factory, const char* name)
{
    if (!ensureInitialised())
        return nullptr;
    return adopt(gst_element_factory_make(factory, name));
}

} // namespace GstSupport
