#include "FullScreenVideoWindow.h"

#include "X11ScreenReader.h"
#include "XcbConnection.h"
#include "XcbSupport.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

} // namespace

struct FullScreenVideoWindow::Connection
{
    XcbConnection connection;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    std::uint8_t depth = 24;

    ~Connection()
    {
        xcb_connection_t* c = connection.get();
        if (!c)
            return;
        if (gc)
            xcb_free_gc(c, gc);
        if (window)
            xcb_destroy_window(c, window);
        // A round trip: the window is gone for every client once this returns.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
};

std::unique_ptr<FullScreenVideoWindow> FullScreenVideoWindow::open(const QByteArray& displayName,
                                                                   QString* why)
{
    // The reader checks that the screen takes 32-bit RGB pixels as frames hold them, and
    // names the first monitor.
    const std::unique_ptr<X11ScreenReader> reader = X11ScreenReader::open(displayName, false, why);
    if (!reader)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->connection = XcbConnection::open(displayName);
    xcb_connection_t* c = connection->connection.get();
    const xcb_screen_t* screen = c ? xcbScreen(c, connection->connection.screenNumber()) : nullptr;
    if (!screen) {
        setWhy(why, QStringLiteral("the X11 display went away"));
        return nullptr;
    }
    const QRect geometry = reader->monitor();
    connection->depth = screen->root_depth;
    connection->window = xcb_generate_id(c);
    // The server keeps the picture when the window is covered: a paused video draws no new frame.
    const std::uint32_t values[] = {screen->black_pixel, XCB_BACKING_STORE_ALWAYS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, connection->window, screen->root, std::int16_t(geometry.x()),
                      std::int16_t(geometry.y()), std::uint16_t(geometry.width()),
                      std::uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BACKING_STORE, values);
    // A window manager makes it full screen and leaves off its frame; the Motif hints
    // are flags (decorations given), functions, decorations (none).
    const xcb_atom_t state = xcbInternAtom(c, "_NET_WM_STATE");
    const xcb_atom_t fullScreen = xcbInternAtom(c, "_NET_WM_STATE_FULLSCREEN");
    if (state != XCB_ATOM_NONE && fullScreen != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->window, state, XCB_ATOM_ATOM, 32, 1,
                            &fullScreen);
    const xcb_atom_t motif = xcbInternAtom(c, "_MOTIF_WM_HINTS");
    const std::uint32_t hints[5] = {2, 0, 0, 0, 0};
    if (motif != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->window, motif, motif, 32, 5, hints);
    static const char title[] = "Video";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, connection->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    connection->gc = xcb_generate_id(c);
    xcb_create_gc(c, connection->gc, connection->window, 0, nullptr);
    xcb_map_window(c, connection->window);
    // The window is on the screen once the server has answered a request sent after the map.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    std::unique_ptr<FullScreenVideoWindow> window(new FullScreenVideoWindow(std::move(connection)));
    window->m_geometry = geometry;
    return window;
}

FullScreenVideoWindow::FullScreenVideoWindow(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

FullScreenVideoWindow::~FullScreenVideoWindow()
{
    std::lock_guard<std::mutex> lock(m_drawMutex);
    m_connection.reset();
}

std::uint32_t FullScreenVideoWindow::windowId() const
{
    return m_connection ? m_connection->window : 0;
}

void FullScreenVideoWindow::show(const QImage& frame)
{
    if (frame.isNull())
        return;
    QImage picture = frame.size() == m_geometry.size() ? frame : frame.scaled(m_geometry.size());
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    std::lock_guard<std::mutex> lock(m_drawMutex);
    xcb_connection_t* c = m_connection->connection.get();
    // Bands of rows that each fit in one request (the limit is in four-byte units; a
    // little is left for the request's own header).
    const std::size_t limit = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    const std::size_t rowBytes = std::size_t(picture.width()) * 4;
    const int bandRows = std::max(1, int(limit / rowBytes));
    for (int top = 0; top < picture.height(); top += bandRows) {
        const int rows = std::min(bandRows, picture.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->window, m_connection->gc,
                      std::uint16_t(picture.width()), std::uint16_t(rows), 0, std::int16_t(top), 0,
                      m_connection->depth, std::uint32_t(rowBytes * std::size_t(rows)),
                      picture.constScanLine(top));
    }
    xcb_flush(c);
}
