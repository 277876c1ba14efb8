#include "X11ProgramEmbedder.h"

#include "PlaybackLog.h"
#include "XcbConnection.h"
#include "XcbSupport.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {

// Top-level windows lie right under the root without a window manager, and one or two
// levels deeper under one that frames its clients without keeping the client list.
constexpr int kSearchDepth = 3;

// A display that cannot tell who made a window is said once per process.
std::atomic<bool> g_withoutWindowMakersTold{false};

std::uint32_t clampSize(int value)
{
    return std::uint32_t(std::clamp(value, 1, 32767));
}

// The process of the client that made the window, as the server knows it from the client's
// local connection; 0 when it does not (a client from another machine, or one gone).
qint64 clientProcess(const xcb_res_query_client_ids_reply_t* reply)
{
    if (!reply)
        return 0;
    for (xcb_res_client_id_value_iterator_t value = xcb_res_query_client_ids_ids_iterator(reply); value.rem;
         xcb_res_client_id_value_next(&value)) {
        if (value.data->spec.mask == XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID &&
            xcb_res_client_id_value_value_length(value.data) == 1)
            return *xcb_res_client_id_value_value(value.data);
    }
    return 0;
}

// Whether the server tells the process of the client that made a window (X-Resource 1.2), by
// the numbers this process sees: a server that sees processes otherwise (another process id
// namespace) or not at all (a connection over the network) would name some other process.
bool serverTellsWindowMakers(xcb_connection_t* c)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (!extension || !extension->present)
        return false;
    XcbReply<xcb_res_query_version_reply_t> version(
        xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
    if (!version || version->server_major < 1 || (version->server_major == 1 && version->server_minor < 2))
        return false;
    const xcb_res_client_id_spec_t self{xcb_get_setup(c)->resource_id_base,
                                        XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    XcbReply<xcb_res_query_client_ids_reply_t> own(
        xcb_res_query_client_ids_reply(c, xcb_res_query_client_ids(c, 1, &self), nullptr));
    return clientProcess(own.get()) == ::getpid();
}

// The process id a window's owner recorded on it (_NET_WM_PID); 0 when it recorded none.
qint64 recordedProcess(const xcb_get_property_reply_t* property)
{
    if (!property || property->format != 32 || xcb_get_property_value_length(property) < 4)
        return 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(property));
}

} // namespace

struct X11ProgramEmbedder::Connection
{
    XcbConnection connection;
    xcb_window_t root = 0;
    xcb_atom_t clientList = XCB_ATOM_NONE;
    xcb_atom_t windowPid = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    bool windowMakers = false;

    // The window's WM_STATE as a window manager keeps it: 0 withdrawn (or none), 1 normal, 3 iconic.
    std::uint32_t managedState(xcb_window_t window)
    {
        xcb_connection_t* c = connection.get();
        XcbReply<xcb_get_property_reply_t> property(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 1), nullptr));
        if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 4)
            return 0;
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    }
};

std::unique_ptr<X11ProgramEmbedder> X11ProgramEmbedder::connect(QString* why)
{
    auto connection = std::make_unique<Connection>();
    connection->connection = XcbConnection::open(QByteArray(), why);
    if (!connection->connection)
        return nullptr;
    xcb_connection_t* c = connection->connection.get();
    const xcb_screen_t* screen = xcbScreen(c, connection->connection.screenNumber());
    if (!screen) {
        if (why)
            *why =
                QStringLiteral("the X11 display has no screen %1").arg(connection->connection.screenNumber());
        return nullptr;
    }
    connection->root = screen->root;
    connection->clientList = xcbInternAtom(c, "_NET_CLIENT_LIST");
    connection->windowPid = xcbInternAtom(c, "_NET_WM_PID");
    connection->wmState = xcbInternAtom(c, "WM_STATE");
    connection->windowMakers = serverTellsWindowMakers(c);
    if (!connection->windowMakers && !g_withoutWindowMakersTold.exchange(true))
        qCInfo(lcPlayback) << "the X11 display cannot tell which process made a window (no X-Resource 1.2,"
                           << "or it sees processes otherwise than this one):"
                           << "an external program's window is found only where it names its process"
                           << "(_NET_WM_PID)";
    return std::unique_ptr<X11ProgramEmbedder>(new X11ProgramEmbedder(std::move(connection)));
}

X11ProgramEmbedder::X11ProgramEmbedder(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection))
{
}

X11ProgramEmbedder::~X11ProgramEmbedder()
{
    release();
}

bool X11ProgramEmbedder::knowsWindowMakers() const
{
    return m_connection->windowMakers;
}

bool X11ProgramEmbedder::isOnDisplay(std::uint64_t host, QString* why)
{
    xcb_connection_t* c = m_connection->connection.get();
    if (host != 0 && host <= 0xFFFFFFFFu) {
        XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(host)), nullptr));
        if (geometry)
            return true;
    }
    if (why)
        *why = QStringLiteral("the output window's X11 window 0x%1 is not on this display").arg(host, 0, 16);
    return false;
}

// Errors of requests nobody waits for arrive as events; they are of no use here and must
// not pile up on a connection that lives as long as the window.
void X11ProgramEmbedder::drainEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->connection.get()))
        std::free(event);
}

std::uint32_t X11ProgramEmbedder::findWindow(qint64 pid)
{
    xcb_connection_t* c = m_connection->connection.get();
    drainEvents();
    if (pid <= 0)
        return 0;
    const bool recorded = m_connection->windowPid != XCB_ATOM_NONE;
    const bool made = m_connection->windowMakers;
    if (!recorded && !made)
        return 0;

    // Asks for all windows of one level at once, then reads the answers.
    const auto match = [&](const std::vector<xcb_window_t>& windows) -> xcb_window_t {
        std::vector<xcb_get_property_cookie_t> pids;
        std::vector<xcb_res_query_client_ids_cookie_t> makers;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        for (xcb_window_t window : windows) {
            if (recorded)
                pids.push_back(
                    xcb_get_property(c, 0, window, m_connection->windowPid, XCB_ATOM_CARDINAL, 0, 1));
            if (made) {
                const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
                makers.push_back(xcb_res_query_client_ids(c, 1, &spec));
            }
            attributes.push_back(xcb_get_window_attributes(c, window));
        }
        xcb_window_t found = 0;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            XcbReply<xcb_get_property_reply_t> property(recorded ? xcb_get_property_reply(c, pids[i], nullptr)
                                                                 : nullptr);
            XcbReply<xcb_res_query_client_ids_reply_t> maker(
                made ? xcb_res_query_client_ids_reply(c, makers[i], nullptr) : nullptr);
            XcbReply<xcb_get_window_attributes_reply_t> state(
                xcb_get_window_attributes_reply(c, attributes[i], nullptr));
            if (found || !state)
                continue;
            // The process the window names, else the one whose connection made it: many programs
            // (those of the X toolkit among them) name none.
            qint64 owner = recordedProcess(property.get());
            if (owner == 0)
                owner = clientProcess(maker.get());
            // Menus and tooltips (override-redirect) and hidden helper windows are not the
            // program's window.
            if (owner == pid && state->map_state == XCB_MAP_STATE_VIEWABLE && !state->override_redirect &&
                state->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT)
                found = windows[i];
        }
        return found;
    };

    if (m_connection->clientList != XCB_ATOM_NONE) {
        XcbReply<xcb_get_property_reply_t> list(xcb_get_property_reply(
            c,
            xcb_get_property(c, 0, m_connection->root, m_connection->clientList, XCB_ATOM_WINDOW, 0, 65536),
            nullptr));
        if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
            const auto* begin = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
            const int count = xcb_get_property_value_length(list.get()) / 4;
            return match(std::vector<xcb_window_t>(begin, begin + count));
        }
    }
    // No window manager keeps a client list: search the screen's window tree.
    std::vector<xcb_window_t> level{m_connection->root};
    for (int depth = 0; depth < kSearchDepth && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (xcb_window_t window : level)
            trees.push_back(xcb_query_tree(c, window));
        std::vector<xcb_window_t> children;
        for (xcb_query_tree_cookie_t cookie : trees) {
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, cookie, nullptr));
            if (!tree)
                continue;
            const xcb_window_t* first = xcb_query_tree_children(tree.get());
            children.insert(children.end(), first, first + xcb_query_tree_children_length(tree.get()));
        }
        if (const xcb_window_t found = match(children))
            return found;
        level = std::move(children);
    }
    return 0;
}

void X11ProgramEmbedder::withdraw(std::uint32_t window)
{
    if (m_connection->managedState(window) == 0)
        return;
    xcb_connection_t* c = m_connection->connection.get();
    xcb_unmap_window(c, window);
    // The synthetic notice a client sends to withdraw its window from the window manager.
    xcb_unmap_notify_event_t notice{};
    notice.response_type = XCB_UNMAP_NOTIFY;
    notice.event = m_connection->root;
    notice.window = window;
    notice.from_configure = 0;
    xcb_send_event(c, 0, m_connection->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&notice));
    xcb_flush(c);
}

bool X11ProgramEmbedder::isWithdrawn(std::uint32_t window)
{
    xcb_connection_t* c = m_connection->connection.get();
    drainEvents();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree && tree->parent == m_connection->root && m_connection->managedState(window) == 0;
}

bool X11ProgramEmbedder::embed(std::uint32_t host, std::uint32_t window, const QRect& frame,
                               const QRect& placement)
{
    release();
    xcb_connection_t* c = m_connection->connection.get();
    const xcb_window_t id = xcb_generate_id(c);
    // Override-redirect: while the frame waits at the root for the host's new window, a window
    // manager leaves it alone.
    const std::uint32_t values[] = {0 /* black */, 1};
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_create_window_checked(
                                 c, XCB_COPY_FROM_PARENT, id, host, std::int16_t(frame.x()),
                                 std::int16_t(frame.y()), std::uint16_t(clampSize(frame.width())),
                                 std::uint16_t(clampSize(frame.height())), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                 XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values));
    if (error) {
        std::free(error);
        return false;
    }
    m_frame = id;
    m_host = host;
    // Should this process go away first, the server gives the window back to the desktop
    // instead of destroying it with the frame.
    xcb_change_save_set(c, XCB_SET_MODE_INSERT, window);
    error = xcb_request_check(c, xcb_reparent_window_checked(c, window, id, std::int16_t(placement.x()),
                                                             std::int16_t(placement.y())));
    if (error) {
        std::free(error);
        release();
        return false;
    }
    m_window = window;
    xcb_map_window(c, window);
    return showIn(host, frame, placement);
}

bool X11ProgramEmbedder::enter(std::uint32_t host, const QRect& frame, const QRect& placement)
{
    if (!m_frame || !m_window)
        return false;
    xcb_connection_t* c = m_connection->connection.get();
    xcb_generic_error_t* error = xcb_request_check(
        c, xcb_reparent_window_checked(c, m_frame, host, std::int16_t(frame.x()), std::int16_t(frame.y())));
    if (error) {
        std::free(error);
        return false;
    }
    m_host = host;
    // The window went with its frame unless it was destroyed meanwhile.
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_window), nullptr));
    if (!tree || tree->parent != m_frame)
        return false;
    return showIn(host, frame, placement);
}

bool X11ProgramEmbedder::showIn(std::uint32_t host, const QRect& frame, const QRect& placement)
{
    xcb_connection_t* c = m_connection->connection.get();
    place(frame, placement);
    xcb_map_window(c, m_frame);
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, m_frame, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Waits for the server: the host is known to hold the frame once this returns.
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, m_frame), nullptr));
    drainEvents();
    return tree && tree->parent == host;
}

void X11ProgramEmbedder::place(const QRect& frame, const QRect& placement)
{
    if (!m_frame)
        return;
    xcb_connection_t* c = m_connection->connection.get();
    const std::uint16_t mask =
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    const std::uint32_t frameValues[] = {std::uint32_t(frame.x()), std::uint32_t(frame.y()),
                                         clampSize(frame.width()), clampSize(frame.height())};
    xcb_configure_window(c, m_frame, mask, frameValues);
    if (m_window) {
        const std::uint32_t windowValues[] = {std::uint32_t(placement.x()), std::uint32_t(placement.y()),
                                              clampSize(placement.width()), clampSize(placement.height())};
        xcb_configure_window(c, m_window, mask, windowValues);
    }
    xcb_flush(c);
    drainEvents();
}

void X11ProgramEmbedder::leave()
{
    if (!m_frame || !m_host)
        return;
    xcb_connection_t* c = m_connection->connection.get();
    xcb_unmap_window(c, m_frame);
    // Checked, so that the server has moved it before the host's window is destroyed.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_reparent_window_checked(c, m_frame, m_connection->root, 0, 0));
    std::free(error);
    m_host = 0;
    drainEvents();
}

void X11ProgramEmbedder::release()
{
    if (!m_frame)
        return;
    xcb_connection_t* c = m_connection->connection.get();
    xcb_destroy_window(c, m_frame);
    xcb_flush(c);
    m_frame = 0;
    m_window = 0;
    m_host = 0;
    drainEvents();
}
