/*
 * Owns one xcb connection pointer, move-only. Moves leave the source empty, and close nulls the
 * pointer before it disconnects, so a connection is disconnected once at most.
 */
#include "XcbConnection.h"

#include <xcb/xcb.h>

#include <utility>

XcbConnection::XcbConnection(xcb_connection_t* connection, int screenNumber)
    : m_connection(connection), m_screenNumber(screenNumber)
{
}

XcbConnection::~XcbConnection()
{
    close();
}

// Only the pointer is emptied in the source; its screen number stays as it was.
XcbConnection::XcbConnection(XcbConnection&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr)), m_screenNumber(other.m_screenNumber)
{
}

XcbConnection& XcbConnection::operator=(XcbConnection&& other) noexcept
{
    if (this != &other) {
        close();
        m_connection = std::exchange(other.m_connection, nullptr);
        m_screenNumber = other.m_screenNumber;
    }
    return *this;
}

void XcbConnection::close()
{
    if (m_connection)
        xcb_disconnect(std::exchange(m_connection, nullptr));
}

XcbConnection XcbConnection::open(const QByteArray& displayName, QString* why)
{
    int screenNumber = 0;
    // Given null, xcb_connect uses DISPLAY, and screenNumber receives the screen that the name
    // chose.
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    // xcb hands out an object in an error state rather than none; it is disconnected all the same.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        // When no name was given, the message names the value of DISPLAY.
        if (why)
            *why = QStringLiteral("cannot connect to the X11 display \"%1\"")
                       .arg(QString::fromLocal8Bit(displayName.isEmpty() ? qgetenv("DISPLAY") : displayName));
        return XcbConnection();
    }
    return XcbConnection(connection, screenNumber);
}

// An object with no connection counts as broken, so a caller need not check isOpen first.
bool XcbConnection::hasError() const
{
    return !m_connection || xcb_connection_has_error(m_connection) != 0;
}
