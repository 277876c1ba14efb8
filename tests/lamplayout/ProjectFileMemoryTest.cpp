// What reading a project file takes in memory beyond the file's bytes, counted through the
// allocation functions of this executable (its own, so nothing else is counted this way).
#include "CountedAllocations.h"
#include "ProjectFile.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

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
        const long long peak = CountedAllocations::peakOf([&] {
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
    const long long peak = CountedAllocations::peakOf([&] { ok = ProjectFile::read(bytes).ok; });
    EXPECT_FALSE(ok);
    EXPECT_LE(peak, 8LL * bytes.size()) << "file of " << bytes.size() << " bytes";
}
