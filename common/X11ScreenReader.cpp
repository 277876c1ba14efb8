/*
 * Opens its own X connection and accepts the screen only when its root visual stores pixels as
 * 32-bit little-endian words with 8-bit red, green and blue masks; the monitor rectangle and the
 * transport are chosen at open time. Each read checks the block, then either has the server write
 * bands of it into a System V shared-memory segment attached on both sides, or asks for the whole
 * block in one image reply. Both paths end in copyRows, which makes the top byte opaque alpha. The
 * first failed shared read detaches the segment and switches the reader to plain requests for
 * good.
 */
#include "X11ScreenReader.h"

#include "MediaLog.h"
#include "XcbConnection.h"
#include "XcbSupport.h"

#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// Size of one band of a shared-memory read.
constexpr int kBandBytes = 256 * 1024;

// Leaves `why` untouched when the caller passed null.
void setWhy(QString* why, const QString& text)
{
    if (why)
        *why = text;
}

// The reader hands out 0xFFRRGGBB words as they lie in memory: 32 bits per pixel, least
// significant byte first, eight bits per colour.
bool hasPlainPixels(xcb_connection_t* connection, const xcb_screen_t& screen)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // The server's image byte order must be least significant byte first, or a pixel word read
    // from memory would have its channels reversed.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool format = false;
    // Takes the pixmap format of the root depth, which must pad each pixel and each scanline to 32
    // bits so that rows are whole words; where several formats list that depth, the last one
    // decides.
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0;
         xcb_format_next(&it))
        if (it.data->depth == screen.root_depth)
            format = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    if (!format)
        return false;
    // Finds the root visual among the screen's depths and requires red, green and blue in the low
    // three bytes, as 0x00RRGGBB; no matching visual gives false.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(&screen); d.rem > 0; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
             xcb_visualtype_next(&v))
            if (v.data->visual_id == screen.root_visual)
                return v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u &&
                       v.data->blue_mask == 0xFFu;
    return false;
}

// The primary monitor, else the first one the server lists; none without RandR 1.5.
QRect firstMonitor(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!randr || !randr->present)
        return QRect();
    // Asks for version 1.5, the first with a monitor list; a 1.x server below 1.5 yields no
    // rectangle.
    XcbReply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    if (!version || (version->major_version == 1 && version->minor_version < 5))
        return QRect();
    // The last argument 1 asks for active monitors only.
    XcbReply<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, root, 1), nullptr));
    if (!monitors)
        return QRect();
    QRect first;
    for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(monitors.get());
         it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const QRect rect(it.data->x, it.data->y, it.data->width, it.data->height);
        // A primary monitor ends the search at once, even when others came before it; otherwise
        // the first listed one is kept.
        if (it.data->primary)
            return rect;
        if (first.isNull())
            first = rect;
    }
    return first;
}

// The extension must be present and must also answer a version query; only then does open choose
// shared memory.
bool sharedMemoryOffered(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present)
        return false;
    XcbReply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version != nullptr;
}

// Rows of 32-bit pixels; the unused top byte becomes opaque alpha. Four pixels at a time,
// which keeps the copy at memory speed (a pixel loop runs at a third of it).
void copyRows(const std::uint8_t* from, int fromStride, std::uint8_t* to, int toStride, int width, int height)
{
    using Quad = std::uint32_t __attribute__((vector_size(16)));
    // Alpha is ORed in, so the source's top byte only ever gains ones: 0x00123456 becomes
    // 0xFF123456.
    const Quad alpha = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = from + std::ptrdiff_t(y) * fromStride;
        std::uint8_t* target = to + std::ptrdiff_t(y) * toStride;
        int x = 0;
        // Width 7, for example, copies one group of four pixels here and the last three in the
        // loop below.
        for (; x + 4 <= width; x += 4) {
            Quad quad;
            // memcpy loads and stores the 16 bytes without any alignment demand on the rows.
            std::memcpy(&quad, source + x * 4, sizeof quad);
            quad |= alpha;
            std::memcpy(target + x * 4, &quad, sizeof quad);
        }
        for (; x < width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, source + x * 4, 4);
            pixel |= 0xFF000000u;
            std::memcpy(target + x * 4, &pixel, 4);
        }
    }
}

} // namespace

// Owns the connection and the segment shared with the server; address is null while no segment is
// attached, and bytes is the attached segment's size.
struct X11ScreenReader::Connection
{
    XcbConnection connection;
    xcb_window_t root = 0;
    xcb_shm_seg_t segment = 0;
    std::uint8_t* address = nullptr;
    std::size_t bytes = 0;

    ~Connection()
    {
        // The flush sends the detach request while the connection is still open; the local mapping
        // is dropped after it.
        if (address) {
            xcb_shm_detach(connection.get(), segment);
            xcb_flush(connection.get());
            shmdt(address);
        }
    }
};

std::unique_ptr<X11ScreenReader> X11ScreenReader::open(const QByteArray& displayName, bool sharedMemory,
                                                       QString* why)
{
    auto connection = std::make_unique<Connection>();
    connection->connection = XcbConnection::open(displayName, why);
    if (!connection->connection)
        return nullptr;
    const int number = connection->connection.screenNumber();
    const xcb_screen_t* screen = xcbScreen(connection->connection.get(), number);
    if (!screen) {
        setWhy(why, QStringLiteral("the X11 display has no screen %1").arg(number));
        return nullptr;
    }
    if (!hasPlainPixels(connection->connection.get(), *screen)) {
        setWhy(
            why,
            QStringLiteral("the X11 screen's pixels are not 32-bit RGB (depth %1)").arg(screen->root_depth));
        return nullptr;
    }
    connection->root = screen->root;
    std::unique_ptr<X11ScreenReader> reader(new X11ScreenReader(std::move(connection)));
    xcb_connection_t* c = reader->m_connection->connection.get();
    reader->m_screen = QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    // The monitor is clipped to the screen; without RandR 1.5, with no monitors or with no
    // overlap, the whole screen is used.
    const QRect monitor = firstMonitor(c, screen->root).intersected(reader->m_screen);
    reader->m_monitor = monitor.isEmpty() ? reader->m_screen : monitor;
    // Shared memory is used only when asked for and offered; the segment itself is attached by the
    // first shared read.
    if (sharedMemory && sharedMemoryOffered(c))
        reader->m_transport = Transport::SharedMemory;
    return reader;
}

X11ScreenReader::X11ScreenReader(std::unique_ptr<Connection> connection) : m_connection(std::move(connection))
{
}

X11ScreenReader::~X11ScreenReader() = default;

bool X11ScreenReader::attachSegment(std::size_t bytes)
{
    // Any segment held is detached first, so a failure here leaves none attached.
    detachSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* address = shmat(id, nullptr, 0);
    xcb_connection_t* c = m_connection->connection.get();
    bool attached = false;
    // shmat reports failure as the address -1.
    if (address != reinterpret_cast<void*>(-1)) {
        const xcb_shm_seg_t segment = xcb_generate_id(c);
        // The checked request waits for the server's answer, so a server that cannot reach the
        // segment fails here rather than at the first image request.
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_shm_attach_checked(c, segment, std::uint32_t(id), 0));
        attached = error == nullptr;
        std::free(error);
        if (attached) {
            m_connection->segment = segment;
            m_connection->address = static_cast<std::uint8_t*>(address);
            m_connection->bytes = bytes;
        } else {
            shmdt(address);
        }
    }
    // Marked for removal now: the segment lives while the server and this process hold it.
    shmctl(id, IPC_RMID, nullptr);
    return attached;
}

void X11ScreenReader::detachSegment()
{
    if (!m_connection->address)
        return;
    xcb_shm_detach(m_connection->connection.get(), m_connection->segment);
    shmdt(m_connection->address);
    m_connection->address = nullptr;
    m_connection->bytes = 0;
}

bool X11ScreenReader::read(const QRect& block, std::uint8_t* target, int stride)
{
    // An empty block, one not wholly on the screen, a null target, or rows too short for
    // block.width() 32-bit pixels are refused, and nothing is written.
    if (block.isEmpty() || !m_screen.contains(block) || !target || stride < block.width() * 4)
        return false;
    if (m_transport == Transport::SharedMemory) {
        if (readShared(block, target, stride))
            return true;
        // A server that cannot reach this process's memory (another host or namespace)
        // still answers plain requests.
        qCInfo(lcMedia) << "the X server refused shared memory; the screen is read by plain requests";
        // The switch lasts for the reader's life: the segment is released now and later reads go
        // straight to plain requests.
        detachSegment();
        m_transport = Transport::PlainRequest;
    }
    return readPlain(block, target, stride);
}

bool X11ScreenReader::readShared(const QRect& block, std::uint8_t* target, int stride)
{
    const int rowBytes = block.width() * 4;
    const std::size_t bytes = std::size_t(rowBytes) * std::size_t(block.height());
    // The segment only grows: after a 1920x1080 read (8294400 bytes) a 640x480 block (1228800
    // bytes) reuses it without reattaching.
    if (bytes > m_connection->bytes && !attachSegment(bytes))
        return false;
    // Asked for in bands, all at once: while this process copies one band out of the
    // segment, the server already writes the next.
    const int bandRows = std::clamp(kBandBytes / rowBytes, 1, block.height());
    // With width 1920, rowBytes is 7680 and bandRows is 262144 / 7680 = 34, so a 1080-row block
    // goes out as 32 requests, the last covering 26 rows; band i lands at offset top * rowBytes in
    // the segment. A row wider than a band still gets one row per band.
    xcb_connection_t* c = m_connection->connection.get();
    std::vector<xcb_shm_get_image_cookie_t> bands;
    for (int top = 0; top < block.height(); top += bandRows)
        bands.push_back(xcb_shm_get_image(c, m_connection->root, std::int16_t(block.x()),
                                          std::int16_t(block.y() + top), std::uint16_t(block.width()),
                                          std::uint16_t(std::min(bandRows, block.height() - top)), ~0u,
                                          XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->segment,
                                          std::uint32_t(std::size_t(top) * std::size_t(rowBytes))));
    bool complete = true;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        // After the first missing reply the remaining replies are discarded unread, and the read
        // reports failure even though earlier bands were already copied.
        if (!complete) {
            xcb_discard_reply(c, bands[i].sequence);
            continue;
        }
        XcbReply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c, bands[i], nullptr));
        complete = reply != nullptr;
        if (!complete)
            continue;
        // Band i starts at row i * bandRows, the same offset its request named.
        const int top = int(i) * bandRows;
        copyRows(m_connection->address + std::size_t(top) * std::size_t(rowBytes), rowBytes,
                 target + std::ptrdiff_t(top) * stride, stride, block.width(),
                 std::min(bandRows, block.height() - top));
    }
    return complete;
}

bool X11ScreenReader::readPlain(const QRect& block, std::uint8_t* target, int stride)
{
    xcb_connection_t* c = m_connection->connection.get();
    // One request covers the whole block; with the 32-bit pad checked at open, rows arrive packed
    // rowBytes apart.
    XcbReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_connection->root,
                                          std::int16_t(block.x()), std::int16_t(block.y()),
                                          std::uint16_t(block.width()), std::uint16_t(block.height()), ~0u),
                            nullptr));
    if (!reply)
        return false;
    const int rowBytes = block.width() * 4;
    // A reply shorter than the block's rows counts as failure, so the copy never reads past its
    // end.
    if (xcb_get_image_data_length(reply.get()) < rowBytes * block.height())
        return false;
    copyRows(xcb_get_image_data(reply.get()), rowBytes, target, stride, block.width(), block.height());
    return true;
}
