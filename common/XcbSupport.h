#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// What every xcb client of the tree needs of a connection: replies that free themselves,
// atoms by name and screens by number. On the thread that uses the connection.

// A reply of the server, freed with free() as xcb asks.
template <typename Reply> struct XcbReplyFree
{
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply> using XcbReply = std::unique_ptr<Reply, XcbReplyFree<Reply>>;

// The atom named `name` (made when the server has none yet); XCB_ATOM_NONE when no answer came.
xcb_atom_t xcbInternAtom(xcb_connection_t* connection, const char* name);

// The screen of that number, or null when the server has no such screen.
const xcb_screen_t* xcbScreen(xcb_connection_t* connection, int number);
