#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// An X server of the test's own (Xvfb on a display it picks itself) and a connection to it
// for showing pictures and reading the screen back, for tests that need a real desktop.
// The server ends with the object. One thread; a Qt core application must exist.
class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();

    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts the server with one screen of `size` at 24 bits; false, with the reason in
    // `why`, when it cannot (Xvfb not installed: the caller skips).
    bool start(const QSize& size, QString* why);
    // Starts a reparenting window manager (Openbox) on the server and waits until it manages
    // the screen; false, with the reason in `why`, when it cannot. It ends with the server at
    // the latest.
    bool startWindowManager(QString* why);
    void stopWindowManager();
    // ":N", the display's name.
    QByteArray name() const { return m_name; }

    // A shown window at `rect` of `parent` (0: the screen) whose background is `picture`,
    // or one colour (0xRRGGBB). The server paints them itself.
    std::uint32_t showPicture(const QRect& rect, const QImage& picture, std::uint32_t parent = 0);
    std::uint32_t showColour(const QRect& rect, std::uint32_t rgb, std::uint32_t parent = 0);
    void destroyWindow(std::uint32_t window);
    // The screen's pixels in `rect`, as 0xFFRRGGBB.
    QImage grab(const QRect& rect);
    // Sets the screen's client list (_NET_CLIENT_LIST), as a window manager keeps it.
    void setClientList(const std::vector<std::uint32_t>& windows);
    // The process id recorded (_NET_WM_PID) on the first window found under `ancestor`;
    // 0 when none has one.
    qint64 processIdUnder(std::uint32_t ancestor);

private:
    struct Connection;

    std::uint32_t atom(const char* name, bool create);

    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_name;
    std::unique_ptr<Connection> m_connection;
};
