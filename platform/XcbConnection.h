#pragma once

#include <QByteArray>
#include <QString>

struct xcb_connection_t;

// One connection to an X server, made and checked in one step and closed when the object
// goes. Move-only; an object that holds no connection is never handed out as one. Used on
// the thread that owns it.
class XcbConnection
{
public:
    XcbConnection() = default;
    ~XcbConnection();
    XcbConnection(XcbConnection&& other) noexcept;
    XcbConnection& operator=(XcbConnection&& other) noexcept;
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // Connects to the display named `displayName` (the environment's DISPLAY when empty).
    // When the server cannot be reached the object holds no connection and `why` names the
    // display.
    static XcbConnection open(const QByteArray& displayName, QString* why = nullptr);

    bool isOpen() const { return m_connection != nullptr; }
    explicit operator bool() const { return isOpen(); }
    xcb_connection_t* get() const { return m_connection; }
    // The screen the display's name chose (1 for ":0.1").
    int screenNumber() const { return m_screenNumber; }
    // True once the connection broke (the server went away or closed it for an error).
    bool hasError() const;

private:
    XcbConnection(xcb_connection_t* connection, int screenNumber);
    void close();

    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
};
