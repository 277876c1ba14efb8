// The host's composition of hosted windows against the plain one it must equal: the scene
// (or the background), then each visible window's last presented frame, bottom first, drawn
// whole with the surfaces' own copy, colour-keyed copy and blend. The host leaves out what
// lies hidden; no pixel may tell. Stacks of opaque, colour-keyed and alpha windows of odd
// sizes, overlapping and reaching past the host, with every kind of keyed row, are changed
// step by step and composed whole, by their damage and over chosen areas.
#include "HostedWindow.h"
#include "PlatformTestSupport.h"
#include "SeeThroughContent.h"
#include "WindowHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 157;
constexpr int kHeight = 93;
constexpr COLORREF kBackground = makeColourRef(40, 80, 120);

// Where a picture differs from what it should be, or success.
::testing::AssertionResult samePixels(const Surface& actual, const Surface& expected)
{
    for (int y = 0; y < expected.height(); ++y) {
        if (std::memcmp(actual.image().constScanLine(y), expected.image().constScanLine(y),
                        std::size_t(expected.width()) * sizeof(std::uint32_t)) == 0)
            continue;
        int x = 0;
        while (actual.pixel(x, y) == expected.pixel(x, y))
            ++x;
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << std::hex << actual.pixel(x, y)
               << " where the plain composition has " << expected.pixel(x, y);
    }
    return ::testing::AssertionSuccess();
}

// A stack of hosted windows changed at random (from a fixed seed) and the frames they last
// presented, for composing them the plain way.
class RandomStack
{
public:
    explicit RandomStack(unsigned seed) : m_random(seed)
    {
        m_host = WindowHost::create(QSize(kWidth, kHeight));
        m_host->setBackground(kBackground);
        m_scene = Surface(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                m_scene.setPixel(x, y, std::uint32_t(x * 0x010203 + y * 0x030201));
        const int count = between(1, 7);
        for (int i = 0; i < count; ++i)
            addWindow();
    }
    ~RandomStack()
    {
        m_windows.clear();
        m_host->close();
    }

    WindowHost& host() { return *m_host; }
    const Surface& scene() const { return m_scene; }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // One change: new content in some rows of a window, a move or resize, a show or hide,
    // a raise, or a frame shown in another way.
    void change()
    {
        Window& window = *m_windows[std::size_t(between(0, int(m_windows.size()) - 1))];
        switch (between(0, 6)) {
        case 0:
        case 1:
        case 2: {
            const int height = window.hosted->surface().height();
            const int top = between(0, height - 1);
            paint(window, top, between(top, height - 1));
            present(window);
            break;
        }
        case 3:
            window.hosted->move(randomRect());
            break;
        case 4:
            window.hosted->setVisible(!window.hosted->isVisible());
            break;
        case 5:
            window.hosted->raise();
            break;
        case 6:
            window.mode = randomMode(window.hosted->surface().format());
            window.key = randomKey();
            paint(window, 0, window.hosted->surface().height() - 1);
            present(window);
            break;
        }
    }

    // The windows' last presented frames drawn over `target` within `area`, the plain way:
    // over the scene when `below`, else over the background when `underlay`.
    void composePlainly(Surface& target, const Region& area, bool below, bool underlay) const
    {
        target.setClip(area);
        if (below)
            target.copyFrom(0, 0, kWidth, kHeight, m_scene, 0, 0);
        else if (underlay)
            target.fillRect(target.rect(), kBackground);
        for (const Handle handle : m_host->windowsInZOrder()) {
            const auto shown = m_shown.find(handle);
            const auto window = std::find_if(m_windows.begin(), m_windows.end(),
                                             [&](const auto& w) { return w->hosted->handle() == handle; });
            if (shown == m_shown.end() || !(*window)->hosted->isVisible())
                continue;
            const Surface picture(shown->second.frame);
            const QRect rect = (*window)->hosted->rect();
            const QRect to(rect.topLeft(), rect.size().boundedTo(picture.rect().size()));
            const QRect from(QPoint(0, 0), to.size());
            switch (shown->second.mode) {
            case PresentMode::Opaque:
                target.copyFrom(to.x(), to.y(), to.width(), to.height(), picture, 0, 0);
                break;
            case PresentMode::ColourKey:
                target.keyedCopyFrom(to, picture, from, shown->second.key);
                break;
            case PresentMode::PerPixelAlpha:
                target.blendFrom(to, picture, from, BlendFunction{255, true});
                break;
            }
        }
        target.clearClip();
    }

private:
    struct Window
    {
        std::unique_ptr<HostedWindow> hosted;
        PresentMode mode;
        COLORREF key;
    };
    struct Shown
    {
        QImage frame;
        PresentMode mode;
        COLORREF key;
    };

    // Partly outside the host at times, odd sizes, overlapping.
    QRect randomRect()
    {
        return QRect(between(-20, kWidth - 5), between(-15, kHeight - 5), between(1, kWidth + 10),
                     between(1, kHeight + 10));
    }
    PresentMode randomMode(Surface::Format format)
    {
        const int mode = between(0, format == Surface::Format::PremultipliedArgb ? 2 : 1);
        return mode == 0   ? PresentMode::Opaque
               : mode == 1 ? PresentMode::ColourKey
                           : PresentMode::PerPixelAlpha;
    }
    // Black (the text windows' key) and two others.
    COLORREF randomKey()
    {
        const COLORREF keys[] = {0x000000, kGreen, makeColourRef(200, 10, 90)};
        return keys[between(0, 2)];
    }
    std::uint32_t keyPixel(const Window& window) const
    {
        return 0xFF000000u | pixelFromColourRef(window.key);
    }
    // Any opaque colour but the key's.
    std::uint32_t solidPixel(const Window& window)
    {
        std::uint32_t pixel = 0xFF000000u | std::uint32_t(between(0, 0xFFFFFF));
        if ((pixel & 0xFFFFFFu) == (pixelFromColourRef(window.key) & 0xFFFFFFu))
            pixel ^= 0x000001u;
        return pixel;
    }
    std::uint32_t premultipliedPixel()
    {
        const auto alpha = std::uint32_t(between(0, 255));
        const auto channel = [&] { return std::uint32_t(between(0, int(alpha))); };
        return (alpha << 24) | (channel() << 16) | (channel() << 8) | channel();
    }

    void addWindow()
    {
        const Surface::Format format =
            between(0, 1) ? Surface::Format::Opaque : Surface::Format::PremultipliedArgb;
        auto window = std::make_unique<Window>();
        window->hosted = HostedWindow::create(m_host->handle(), randomRect(), {}, format);
        window->mode = randomMode(format);
        window->key = randomKey();
        window->hosted->setVisible(between(0, 5) != 0);
        paint(*window, 0, window->hosted->surface().height() - 1);
        present(*window);
        m_windows.push_back(std::move(window));
    }

    // Rows `top` to `bottom` of the window's surface, each of a kind chosen at random.
    void paint(Window& window, int top, int bottom)
    {
        Surface& surface = window.hosted->surface();
        for (int y = top; y <= bottom; ++y) {
            const int kind = between(0, 6);
            for (int x = 0; x < surface.width(); ++x)
                surface.setPixel(x, y, pixelOfKind(window, kind, x));
        }
    }

    std::uint32_t pixelOfKind(Window& window, int kind, int x)
    {
        if (window.mode == PresentMode::PerPixelAlpha) {
            switch (kind) {
            case 0:
                return 0; // a wholly transparent row
            case 1:
                return 0xFF000000u | std::uint32_t(x * 0x030507); // wholly opaque
            default:
                return between(0, 2) == 0 ? 0 : premultipliedPixel();
            }
        }
        switch (kind) {
        case 0:
            return keyPixel(window); // wholly see-through
        case 1:
            return solidPixel(window); // no key at all
        case 2:
            return (x / 7) % 3 == 0 ? keyPixel(window) : solidPixel(window); // a few runs
        case 3:
            return x % 3 == 0 ? keyPixel(window) : solidPixel(window); // more runs than are kept
        case 4:
            // The key at the ends only, and at the edges of the 32-pixel blocks it is looked for in.
            return x == 0 || x % 32 == 31 || x % 32 == 0 ? keyPixel(window) : solidPixel(window);
        default:
            return between(0, 2) == 0 ? keyPixel(window) : solidPixel(window);
        }
    }

    void present(Window& window)
    {
        window.hosted->present(window.mode, window.key);
        m_shown[window.hosted->handle()] = {window.hosted->surface().image().copy(), window.mode, window.key};
    }

    std::mt19937 m_random;
    std::shared_ptr<WindowHost> m_host;
    Surface m_scene;
    std::vector<std::unique_ptr<Window>> m_windows;
    std::map<Handle, Shown> m_shown;
};

// Fills `surface` with noise, so that what a composition leaves alone shows.
void fillWithNoise(Surface& surface, int seed)
{
    for (int y = 0; y < surface.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(surface.image().scanLine(y));
        for (int x = 0; x < surface.width(); ++x)
            row[x] = 0xFF000000u | std::uint32_t((x + 3 * y + seed) * 0x9E3779B1u);
    }
}

Region randomArea(RandomStack& stack)
{
    std::vector<QRect> rects;
    const int count = stack.between(1, 4);
    for (int i = 0; i < count; ++i)
        rects.emplace_back(stack.between(-10, kWidth), stack.between(-10, kHeight), stack.between(1, kWidth),
                           stack.between(1, kHeight));
    return Region::rectangles(rects);
}

} // namespace

TEST(LayerComposition, EqualsThePlainCompositionPixelForPixel)
{
    const Region whole = Region::rectangle(0, 0, kWidth, kHeight);
    Surface kept(kWidth, kHeight);
    Surface composed(kWidth, kHeight);
    Surface plain(kWidth, kHeight);
    for (unsigned seed = 1; seed <= 30; ++seed) {
        RandomStack stack(seed);
        // The output window's way: one whole picture, then only what changed.
        stack.host().compose(kept, QRegion(0, 0, kWidth, kHeight), &stack.scene());
        stack.host().takeDamage();
        for (int step = 0; step < 8; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            stack.change();
            if (stack.between(0, 2) == 0)
                stack.change(); // two changes before the next picture

            stack.composePlainly(plain, whole, true, true);
            stack.host().compose(kept, stack.host().takeDamage(), &stack.scene());
            ASSERT_TRUE(samePixels(kept, plain)) << "by damage";

            // Chosen areas over noise: within them the plain composition, elsewhere the noise.
            const Region area = randomArea(stack);
            const bool below = stack.between(0, 1) == 1;
            fillWithNoise(composed, int(seed) + step);
            fillWithNoise(plain, int(seed) + step);
            stack.host().compose(composed, area.toQRegion(), below ? &stack.scene() : nullptr);
            stack.composePlainly(plain, area, below, true);
            ASSERT_TRUE(samePixels(composed, plain))
                << (below ? "an area over the scene" : "an area over the background");

            // Over what the target holds, without an underlay.
            fillWithNoise(composed, int(seed) * 7 + step);
            fillWithNoise(plain, int(seed) * 7 + step);
            stack.host().compose(composed, false);
            stack.composePlainly(plain, whole, false, false);
            ASSERT_TRUE(samePixels(composed, plain)) << "over the target's pixels";
        }
    }
}

// The runs of a colour-keyed frame's rows, found 32 pixels at a time: runs across the
// blocks, at both ends, and a row of more runs than are kept, which keeps its extent only.
TEST(SeeThroughContent, FindsTheRunsWithoutTheKey)
{
    struct Row
    {
        const char* name;
        int width;
        std::vector<std::pair<int, int>> runs; // [x0, x1) of the pixels without the key
        bool known;
        int first; // the row's extent, when it has content
        int last;
    };
    std::vector<std::pair<int, int>> many;
    for (int x = 1; x < 70; x += 2)
        many.push_back({x, x + 1}); // 35 runs of one pixel
    const Row rows[] = {
        {"all key", 40, {}, true, 0, -1},
        {"no key", 40, {{0, 40}}, true, 0, 39},
        {"one pixel", 1, {{0, 1}}, true, 0, 0},
        {"across two blocks", 70, {{30, 34}, {63, 65}}, true, 30, 64},
        {"ends of the row", 33, {{0, 1}, {32, 33}}, true, 0, 32},
        {"a block of it between", 96, {{0, 32}, {64, 96}}, true, 0, 95},
        {"more runs than are kept", 71, many, false, 1, 69},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(row.width, 1, QImage::Format_RGB32);
        image.fill(0xFF000000u | pixelFromColourRef(kGreen));
        for (const auto& run : row.runs)
            for (int x = run.first; x < run.second; ++x)
                image.setPixel(x, 0, 0xFF000000u | std::uint32_t(x + 1));
        const auto content = SeeThroughContent::find(image, PresentMode::ColourKey, kGreen, nullptr, QRect());
        const SeeThroughContent::Row& found = content->rows.at(0);
        EXPECT_EQ(found.runsKnown, row.known);
        if (row.runs.empty()) {
            EXPECT_GT(found.first, found.last) << "no content";
        } else {
            EXPECT_EQ(found.first, row.first);
            EXPECT_EQ(found.last, row.last);
        }
        if (!row.known)
            continue;
        std::vector<std::pair<int, int>> runs;
        for (const Region::Span* run = content->runsOf(found); run != content->runsEndOf(found); ++run)
            runs.emplace_back(run->x0, run->x1);
        EXPECT_EQ(runs, row.runs);
    }
}
