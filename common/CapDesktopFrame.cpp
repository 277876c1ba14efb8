/*
 * Reads the X11 screen, through an X11ScreenReader, into pixel blocks the caller supplies or into
 * a new whole-monitor frame. Init decides whether capture is possible and sets the monitor size
 * and m_bReady, while fail drops the reader, zeros the size and keeps the reason. CaptureRegion
 * and CaptureFrame do nothing, or return null, until Init has succeeded.
 */
#include "CapDesktopFrame.h"

#include "MediaLog.h"
#include "UnityBmp.h"
#include "X11ScreenReader.h"

#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;

// Writes kBlack into 32-bit pixels from index from up to, but not including, to; an empty or
// reversed range writes nothing.
void fillPixels(std::uint8_t* row, int from, int to)
{
    if (from < to)
        std::fill(reinterpret_cast<std::uint32_t*>(row) + from, reinterpret_cast<std::uint32_t*>(row) + to,
                  kBlack);
}

} // namespace

CapDesktopFrame::CapDesktopFrame() = default;

CapDesktopFrame::~CapDesktopFrame() = default;

void CapDesktopFrame::fail(const QString& reason)
{
    m_reader.reset();
    m_bReady = false;
    m_nWidth = 0;
    m_nHeight = 0;
    m_reason = reason;
    qCInfo(lcMedia).noquote() << "desktop capture unavailable:" << reason;
}

void CapDesktopFrame::Init()
{
    // A Qt application shown on another window system has no X11 desktop to read, even
    // where an X server happens to run beside it.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::platformName() != QLatin1String("xcb")) {
        fail(QStringLiteral("it needs an X11 desktop; the application runs on the \"%1\" platform")
                 .arg(QGuiApplication::platformName()));
        return;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        fail(QStringLiteral("it needs an X11 desktop and DISPLAY is not set"));
        return;
    }
    Init(QByteArray());
}

void CapDesktopFrame::Init(const QByteArray& displayName, Transport transport)
{
    QString why;
    std::unique_ptr<X11ScreenReader> reader =
        X11ScreenReader::open(displayName, transport == Transport::Any, &why);
    if (!reader) {
        fail(why);
        return;
    }
    m_reader = std::move(reader);
    // The frame is the reader's monitor, and its size bounds every capture.
    m_nWidth = m_reader->monitor().width();
    m_nHeight = m_reader->monitor().height();
    m_reason.clear();
    m_bReady = true;
}

bool CapDesktopFrame::usesSharedMemory() const
{
    return m_reader && m_reader->transport() == X11ScreenReader::Transport::SharedMemory;
}

void CapDesktopFrame::CaptureRegion(CUnityBmp& target, int x, int y)
{
    Surface* surface = target.surface();
    if (!m_bReady || !surface || surface->isNull())
        return;
    const int W = m_nWidth;
    const int H = m_nHeight;
    // The block is the target's size clipped to the frame's: at most H rows and W columns.
    const int rows = std::min(H, surface->height());
    const int columns = std::min(W, surface->width());
    // 64-bit sums: a wild corner must not wrap round into a hit.
    if (!((long long)x + columns > 0 && x <= W && (long long)y + rows > 0 && y <= H))
        return;
    std::uint8_t* bits = target.bits();
    const int stride = target.bytesPerLine();
    // The part of the block inside the frame comes from the screen; the rest is black.
    const QRect wanted(x, y, columns, rows);
    const QRect inside = wanted.intersected(QRect(0, 0, W, H));
    for (int k = 0; k < rows; ++k) {
        std::uint8_t* row = bits + std::ptrdiff_t(k) * stride;
        const int frameRow = y + k;
        if (inside.isEmpty() || frameRow < inside.top() || frameRow > inside.bottom()) {
            fillPixels(row, 0, columns);
            continue;
        }
        // Within a row that lies in the frame, only the columns outside inside turn black: W 1920,
        // x -100 and 400 columns give inside columns 0 to 299, so block columns 0 to 99 are filled
        // and the rest are read from the screen.
        fillPixels(row, 0, inside.left() - x);
        fillPixels(row, inside.right() + 1 - x, columns);
    }
    if (inside.isEmpty())
        return;
    // inside is in monitor coordinates, and adding the monitor's top-left gives the screen
    // rectangle; first points at the matching pixel in the target, so the reader writes with the
    // target's stride.
    const QRect onScreen = inside.translated(m_reader->monitor().topLeft());
    std::uint8_t* first =
        bits + std::ptrdiff_t(inside.top() - y) * stride + std::ptrdiff_t(inside.left() - x) * 4;
    if (!m_reader->read(onScreen, first, stride))
        qCInfo(lcMedia) << "the screen could not be read at" << onScreen;
}

std::unique_ptr<std::uint8_t[]> CapDesktopFrame::CaptureFrame(int* size, int* width, int* height)
{
    const auto report = [&](int bytes, int w, int h) {
        if (size)
            *size = bytes;
        if (width)
            *width = w;
        if (height)
            *height = h;
    };
    // Reporting zeros first means every early return leaves the outputs at 0.
    report(0, 0, 0);
    if (!m_bReady)
        return nullptr;
    const long long bytes = (long long)m_nWidth * m_nHeight * 4;
    // The byte count must fit an int for *size: 1920 by 1080 gives 8,294,400 bytes.
    if (bytes <= 0 || bytes > 0x7FFFFFFF)
        return nullptr;
    std::unique_ptr<std::uint8_t[]> frame(new std::uint8_t[std::size_t(bytes)]);
    // Rows are read with the frame's own row length, whatever the server's pitch.
    if (!m_reader->read(m_reader->monitor(), frame.get(), m_nWidth * 4))
        return nullptr;
    report(int(bytes), m_nWidth, m_nHeight);
    return frame;
}
