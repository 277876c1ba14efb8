/*
 * Starts a private 800 x 600 X server before the Qt application and points DISPLAY and the xcb
 * platform at it, so the application connects there. When only the test list is asked for, or the
 * server fails to start, the application runs offscreen, privateDisplay() stays null and a failed
 * start's reason is kept for skips. runUntil pumps events until a condition holds.
 */
#include "PrivateDisplayMain.h"

#include "FontFaceTable.h"
#include "PrivateXServer.h"
#include "QueueDrainer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

PrivateXServer* g_server = nullptr;
QString g_why;

} // namespace

PrivateXServer* privateDisplay()
{
    return g_server;
}

QString privateDisplayMissing()
{
    return g_why;
}

bool runUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is checked before any events run, so one already true returns at once;
    // otherwise events run in slices of at most 20 ms until the 30-second deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs neither the server nor the application's display.
    std::unique_ptr<PrivateXServer> server;
    if (!::testing::GTEST_FLAG(list_tests)) {
        server = std::make_unique<PrivateXServer>();
        if (server->start(QSize(800, 600), &g_why)) {
            qputenv("DISPLAY", server->name());
            qputenv("QT_QPA_PLATFORM", "xcb");
            g_server = server.get();
        } else {
            server.reset();
        }
    }
    if (!g_server)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application lives in this block so it is destroyed before the server, declared earlier,
    // stops.
    int result = 0;
    {
        QApplication app(argc, argv);
        FontFaceTable::prepare();
        QueueDrainer drainer;
        result = RUN_ALL_TESTS();
    }
    return result;
}
