// A small program with one window, for the external-program window tests: the window
// shows the pattern of ProgramWindowPattern.h with this build's blue (PROGRAM_BLUE), records
// this process's id in _NET_WM_PID as toolkits do, and stays until the program is ended.
// With PROGRAM_WINDOW_WITHOUT_PID set it records none, as programs of the X toolkit (xmessage)
// do; its title ("program window <process id>") names the process for the tests either way.
// Where PROGRAM_WINDOW_MARKER names a file, it first appends its process id there as a line,
// so that a test sees each start of it.
#include "ProgramWindowPattern.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

void markStart()
{
    const char* marker = std::getenv("PROGRAM_WINDOW_MARKER");
    if (!marker || !*marker)
        return;
    const int fd = ::open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string line = std::to_string(getpid()) + '\n';
    // One write of a short line on an appended file: starts never mix their lines.
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
        std::abort();
    ::close(fd);
}

} // namespace

int main()
{
    markStart();
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // The picture lies in the window's background, so the server draws it whenever the
    // window shows, wherever it was moved.
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, kProgramWindowWidth, kProgramWindowHeight);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    constexpr int kBand = 50;
    std::vector<std::uint32_t> rows(std::size_t(kProgramWindowWidth) * kBand);
    for (int top = 0; top < kProgramWindowHeight; top += kBand) {
        for (int y = 0; y < kBand; ++y)
            for (int x = 0; x < kProgramWindowWidth; ++x)
                rows[std::size_t(y) * kProgramWindowWidth + std::size_t(x)] =
                    programWindowPixel(x, top + y, PROGRAM_BLUE);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, kProgramWindowWidth, kBand, 0,
                      std::int16_t(top), 0, screen->root_depth, std::uint32_t(rows.size() * 4),
                      reinterpret_cast<const std::uint8_t*>(rows.data()));
    }

    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {pixmap};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kProgramWindowWidth,
                      kProgramWindowHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXMAP, values);
    const std::string title = "program window " + std::to_string(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
    const char* withoutPid = std::getenv("PROGRAM_WINDOW_WITHOUT_PID");
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        withoutPid && *withoutPid
            ? nullptr
            : xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof(name) - 1, name), nullptr);
    if (atom) {
        const std::uint32_t pid = std::uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::free(atom);
    }
    xcb_map_window(c, window);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c))
        std::free(event);
    xcb_disconnect(c);
    return 0;
}
