/*
 * Helpers over an xcb connection: interning an atom by name and finding a screen by its index in
 * the server's setup.
 */
#include "XcbSupport.h"

#include <cstdint>
#include <cstring>

xcb_atom_t xcbInternAtom(xcb_connection_t* connection, const char* name)
{
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

const xcb_screen_t* xcbScreen(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Counts screens from 0; a negative or too large number returns null.
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it))
        if (i == number)
            return it.data;
    return nullptr;
}
