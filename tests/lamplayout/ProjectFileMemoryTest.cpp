// What reading a project file takes in memory beyond the file's bytes, counted through the
// allocation functions of this executable (its own, so nothing else is counted this way).
#include "ProjectFile.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

std::atomic<long long> g_inUse{0};
std::atomic<long long> g_peak{0};
// Each block keeps its size in front of it, aligned as malloc aligns.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted(std::size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    const long long now = g_inUse += static_cast<long long>(size);
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void released(void* p) noexcept
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    g_inUse -= static_cast<long long>(*static_cast<std::size_t*>(block));
    std::free(block);
}

// The most bytes allocated through operator new at once while `work` ran, beyond what was
// allocated before.
long long peakOf(const std::function<void()>& work)
{
    const long long before = g_inUse.load();
    g_peak = before;
    work();
    return g_peak.load() - before;
}

ProjectFile::Project manyLamps(int count)
{
    ProjectFile::Project p;
    p.canvasHDots = 1000;
    p.canvasVDots = 1000;
    p.portsPerControl = 4;
    p.ports.resize(4);
    for (int i = 0; i < count; ++i)
        p.ports[static_cast<std::size_t>(i % 4)].push_back(
            LayoutDot{10.0 * (i % 1000), 10.0 * (i / 1000), 0});
    return p;
}

} // namespace

void* operator new(std::size_t size)
{
    return counted(size);
}

void* operator new[](std::size_t size)
{
    return counted(size);
}

void operator delete(void* p) noexcept
{
    released(p);
}

void operator delete[](void* p) noexcept
{
    released(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    released(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    released(p);
}

// A file within the bound takes a small multiple of its size at the most while it is read,
// whatever it holds: this program's lamps, or a great many small values it has no use for.
TEST(ProjectFileMemory, ReadingTakesASmallMultipleOfTheFile)
{
    const QByteArray written = ProjectFile::write(manyLamps(50000));
    QByteArray filler = ProjectFile::write(manyLamps(10));
    filler.chop(2); // the closing brace and line end
    filler += ",\n    \"notes\": [0";
    for (int i = 0; i < 1000000; ++i)
        filler += ",0";
    filler += "]\n}\n";

    const struct
    {
        const char* name;
        QByteArray bytes;
        std::size_t lamps;
    } cases[] = {
        {"50,000 lamps", written, 50000},
        {"a million values beside ten lamps", filler, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t lamps = 0;
        const long long peak = peakOf([&] {
            const ProjectFile::ReadResult r = ProjectFile::read(c.bytes);
            ASSERT_TRUE(r.ok) << r.error.toStdString();
            for (const auto& port : r.loaded.project.ports)
                lamps += port.size();
        });
        EXPECT_EQ(lamps, c.lamps);
        EXPECT_LE(peak, 2LL * c.bytes.size()) << "file of " << c.bytes.size() << " bytes";
    }
}

// A small file claiming many lamps it does not hold is refused within a few times its own
// size, not with room made for what it claims.
TEST(ProjectFileMemory, ClaimedLampsTakeNoMemory)
{
    // 30 ports of 65,000 lamps each, 1.95 million in all, none of them in the file.
    QByteArray bytes = "{\"controlType\": 8, \"lampRad\": 5, \"portCount\": 30, \"ports\": [";
    for (int p = 0; p < 30; ++p)
        bytes += QByteArray(p ? ", " : "") + "{\"dotCount\": 65000, \"dots\": []}";
    bytes += "], \"version\": \"2.30\"}";
    bool ok = true;
    const long long peak = peakOf([&] { ok = ProjectFile::read(bytes).ok; });
    EXPECT_FALSE(ok);
    EXPECT_LE(peak, 8LL * bytes.size()) << "file of " << bytes.size() << " bytes";
}
