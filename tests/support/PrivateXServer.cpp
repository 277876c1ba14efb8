/*
 * Runs Xvfb as a child process, learns its display from the number it prints, and opens an xcb
 * connection kept in Connection together with the first screen. startWindowManager needs start to
 * have succeeded first: it launches Openbox on that display and polls until the screen is managed.
 * Windows get the picture as their background pixmap, so the server paints them without a client.
 * Each change ends with a round trip, so a following grab sees its effect. The destructor closes
 * the connection first, then stops the window manager, then the server.
 */
#include "PrivateXServer.h"

#include "XcbConnection.h"

#include <QColor>
#include <QFileInfo>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Fixed paths; start and startWindowManager check they are executable before launching anything.
const QString kXvfb = QStringLiteral("/usr/bin/Xvfb");
const QString kWindowManager = QStringLiteral("/usr/bin/openbox");

// xcb hands replies out as malloc'd memory to be freed with free; ReplyPtr frees them on every
// return path, including a null reply.
template <typename Reply> struct FreeReply
{
    void operator()(Reply* reply) const { std::free(reply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

} // namespace

// screen points into the connection's setup data, so it is valid only while connection is open.
struct PrivateXServer::Connection
{
    XcbConnection connection;
    xcb_screen_t* screen = nullptr;

    // Waits until the server has handled every request sent so far.
    void sync()
    {
        xcb_connection_t* c = connection.get();
        // Requests are handled in order, so this reply arrives only after every earlier request is
        // done.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
};

PrivateXServer::PrivateXServer() = default;

PrivateXServer::~PrivateXServer()
{
    // The client disconnects before its server goes away.
    m_connection.reset();
    stopWindowManager();
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        // A graceful end gets up to 30 s before kill.
        if (!m_server.waitForFinished(30000))
            m_server.kill();
    }
}

bool PrivateXServer::start(const QSize& size, QString* why)
{
    if (!QFileInfo(kXvfb).isExecutable()) {
        *why = QStringLiteral("Xvfb is not installed (scripts/setup installs it)");
        return false;
    }
    // -displayfd 1 makes Xvfb choose a free display and write its number to standard output; the
    // screen string is e.g. "1024x768x24".
    m_server.start(kXvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
    if (!m_server.waitForStarted(30000)) {
        *why = QStringLiteral("Xvfb did not start");
        return false;
    }
    // The server writes its display number once it accepts clients.
    QByteArray number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Reads in waits of at most 200 ms until a newline arrives, 60 s pass, or Xvfb exits.
    while (!number.contains('\n') && std::chrono::steady_clock::now() < deadline &&
           m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        *why = QStringLiteral("Xvfb reported no display: ") +
               QString::fromLocal8Bit(m_server.readAllStandardError());
        return false;
    }
    // trimmed drops the newline: "99\n" becomes ":99".
    m_name = ':' + number.trimmed();
    m_connection = std::make_unique<Connection>();
    m_connection->connection = XcbConnection::open(m_name, why);
    if (!m_connection->connection)
        return false;
    // Xvfb was given only screen 0, so the first root is the screen.
    m_connection->screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection->connection.get())).data;
    return true;
}

bool PrivateXServer::startWindowManager(QString* why)
{
    if (!QFileInfo(kWindowManager).isExecutable()) {
        *why = QStringLiteral("Openbox is not installed (scripts/setup installs it)");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DISPLAY names this server, so Openbox connects here rather than to the caller's display.
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_name));
    m_windowManager.setProcessEnvironment(environment);
    // Merged channels let readAll below report both output and errors.
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.start(kWindowManager, {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(30000)) {
        *why = QStringLiteral("Openbox did not start");
        return false;
    }
    // A window manager owns the screen's WM_S0 selection once it manages the screen.
    xcb_connection_t* c = m_connection->connection.get();
    // Created, not just looked up, so the polled atom exists before any owner sets it.
    const std::uint32_t selection = atom("WM_S0", true);
    const auto managing = [&] {
        ReplyPtr<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
        return owner && owner->owner != XCB_WINDOW_NONE;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!managing() && std::chrono::steady_clock::now() < deadline &&
           m_windowManager.state() == QProcess::Running)
        m_windowManager.waitForFinished(50);
    // Checked again because the loop may have ended by deadline or exit.
    if (!managing()) {
        *why = QStringLiteral("Openbox did not take the screen: ") +
               QString::fromLocal8Bit(m_windowManager.readAll());
        return false;
    }
    return true;
}

void PrivateXServer::stopWindowManager()
{
    // Covers a manager never started or already ended; the destructor calls this too.
    if (m_windowManager.state() == QProcess::NotRunning)
        return;
    m_windowManager.terminate();
    if (!m_windowManager.waitForFinished(30000))
        m_windowManager.kill();
}

std::uint32_t PrivateXServer::showPicture(const QRect& rect, const QImage& picture, std::uint32_t parent)
{
    xcb_connection_t* c = m_connection->connection.get();
    const xcb_screen_t* screen = m_connection->screen;
    // RGB32 makes every pixel 4 bytes, the size the band arithmetic and copies assume.
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The pixmap has the picture's size, not rect's; a background pixmap tiles, so showColour's
    // 1×1 image fills the whole window.
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, std::uint16_t(pixels.width()),
                      std::uint16_t(pixels.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // In bands, so that no request exceeds the server's request size.
    const int band = std::max(1, 60000 / std::max(1, pixels.width()));
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < pixels.height(); y += band) {
        const int count = std::min(band, pixels.height() - y);
        // Scan lines are copied into one packed buffer of count rows per request.
        rows.resize(std::size_t(pixels.width()) * 4 * std::size_t(count));
        for (int r = 0; r < count; ++r)
            std::memcpy(rows.data() + std::size_t(r) * pixels.width() * 4, pixels.constScanLine(y + r),
                        std::size_t(pixels.width()) * 4);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(pixels.width()),
                      std::uint16_t(count), 0, std::int16_t(y), 0, screen->root_depth,
                      std::uint32_t(rows.size()), rows.data());
    }
    // The graphics context is only needed for the uploads.
    xcb_free_gc(c, gc);
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {pixmap};
    // parent 0 means the root window.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent ? parent : screen->root, std::int16_t(rect.x()),
                      std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP, values);
    // The window's background keeps the pixmap's content, so the id can be freed at once.
    xcb_free_pixmap(c, pixmap);
    xcb_map_window(c, window);
    m_connection->sync();
    return window;
}

std::uint32_t PrivateXServer::showColour(const QRect& rect, std::uint32_t rgb, std::uint32_t parent)
{
    // E.g. 0xFF0000 gives one red pixel that tiles rect.
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(QColor(QRgb(rgb)));
    return showPicture(rect, one, parent);
}

void PrivateXServer::destroyWindow(std::uint32_t window)
{
    xcb_destroy_window(m_connection->connection.get(), window);
    // Round trip, so a later grab sees the area repainted.
    m_connection->sync();
}

QImage PrivateXServer::grab(const QRect& rect)
{
    xcb_connection_t* c = m_connection->connection.get();
    // Reading the root returns what is on screen in rect, child windows included; ~0u asks for
    // every plane.
    ReplyPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->screen->root, std::int16_t(rect.x()),
                      std::int16_t(rect.y()), std::uint16_t(rect.width()), std::uint16_t(rect.height()), ~0u),
        nullptr));
    QImage image(rect.size(), QImage::Format_RGB32);
    // On no reply or too little data, a filled image of rect's size is returned instead of pixels.
    if (!reply || xcb_get_image_data_length(reply.get()) < rect.width() * rect.height() * 4) {
        image.fill(Qt::transparent);
        return image;
    }
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            image.setPixel(x, y, data[y * rect.width() + x] | 0xFF000000u);
    return image;
}

std::uint32_t PrivateXServer::atom(const char* name, bool create)
{
    xcb_connection_t* c = m_connection->connection.get();
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, create ? 0 : 1, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
}

void PrivateXServer::setClientList(const std::vector<std::uint32_t>& windows)
{
    // Replaces the whole property with 32-bit window ids; an empty vector leaves a zero-length
    // list.
    xcb_change_property(m_connection->connection.get(), XCB_PROP_MODE_REPLACE, m_connection->screen->root,
                        atom("_NET_CLIENT_LIST", true), XCB_ATOM_WINDOW, 32, std::uint32_t(windows.size()),
                        windows.data());
    m_connection->sync();
}

qint64 PrivateXServer::processIdUnder(std::uint32_t ancestor)
{
    xcb_connection_t* c = m_connection->connection.get();
    const std::uint32_t pidAtom = atom("_NET_WM_PID", false);
    // An atom that no client ever interned cannot be set on any window.
    if (pidAtom == XCB_ATOM_NONE)
        return 0;
    // Depth-first with a stack, starting at ancestor itself; e.g. a window manager's frame has no
    // pid but its client child does, and that child's value is returned.
    std::vector<xcb_window_t> pending{ancestor};
    while (!pending.empty()) {
        const xcb_window_t window = pending.back();
        pending.pop_back();
        ReplyPtr<xcb_get_property_reply_t> pid(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
            return *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
        ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        // A failed query, e.g. for a window that is gone, just drops that branch.
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            pending.insert(pending.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    return 0;
}
