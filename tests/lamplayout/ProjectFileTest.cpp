// The .dotj project file, the .dot file and the CSV table, against bytes written here from
// the formats' tables.
#include "ProjectFile.h"
#include "GoldenBytes.h"
#include "LayoutExports.h"
#include "ProjectDigest.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Shorthand for one lamp at scene position (x, y); the status defaults to 0 so that most entries
// in the case tables below fit on one line.
LayoutDot dot(double x, double y, int status = 0)
{
    return LayoutDot{x, y, status};
}

// Two ports of two per control; the second empty.
ProjectFile::Project smallProject()
{
    // The values here are the ones that ReadsBackWhatItWrote traces into the scene: a start of
    // (-1000, -500) comes back as scene (-2000, -1000), and 200 by 100 dots come back as 8000 by
    // 4000.
    ProjectFile::Project p;
    p.canvasStartX = -1000;
    p.canvasStartY = -500;
    p.canvasHDots = 200;
    p.canvasVDots = 100;
    p.portsPerControl = 2;
    // The empty second port still has to be written and read back as a port of its own, with
    // "dotCount": 0 and an empty "dots" array.
    p.ports = {{dot(10, 20), dot(-30, 40, 2)}, {}};
    return p;
}

} // namespace

TEST(ProjectFileTest, WritesTheIndentedDocumentWithSortedKeys)
{
    // portsPerControl is written under the key "controlType" and the number of ports under
    // "portCount", and "lampRad": 5 appears although smallProject sets no radius. Keys are in
    // alphabetical order at every depth, each port's "portNum" counts from 0, whole-number
    // coordinates print without a fraction, and an empty array still breaks its line.
    const QByteArray expected = "{\n"
                                "    \"canvasHDots\": 200,\n"
                                "    \"canvasStartX\": -1000,\n"
                                "    \"canvasStartY\": -500,\n"
                                "    \"canvasVDots\": 100,\n"
                                "    \"controlType\": 2,\n"
                                "    \"lampRad\": 5,\n"
                                "    \"portCount\": 2,\n"
                                "    \"ports\": [\n"
                                "        {\n"
                                "            \"dotCount\": 2,\n"
                                "            \"dots\": [\n"
                                "                {\n"
                                "                    \"status\": 0,\n"
                                "                    \"x\": 10,\n"
                                "                    \"y\": 20\n"
                                "                },\n"
                                "                {\n"
                                "                    \"status\": 2,\n"
                                "                    \"x\": -30,\n"
                                "                    \"y\": 40\n"
                                "                }\n"
                                "            ],\n"
                                "            \"portNum\": 0\n"
                                "        },\n"
                                "        {\n"
                                "            \"dotCount\": 0,\n"
                                "            \"dots\": [\n"
                                "            ],\n"
                                "            \"portNum\": 1\n"
                                "        }\n"
                                "    ],\n"
                                "    \"version\": \"2.30\"\n"
                                "}\n";
    EXPECT_TRUE(sameBytes(ProjectFile::write(smallProject()), expected));
}

TEST(ProjectFileTest, ReadsBackWhatItWrote)
{
    // This round trip goes through the same writer as the golden test above, so a change to either
    // the writer or the reader that loses a field shows up here.
    const ProjectFile::ReadResult r = ProjectFile::read(ProjectFile::write(smallProject()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const ProjectFile::Project& p = r.loaded.project;
    EXPECT_EQ(p.canvasStartX, -1000);
    EXPECT_EQ(p.canvasStartY, -500);
    EXPECT_EQ(p.canvasHDots, 200);
    EXPECT_EQ(p.canvasVDots, 100);
    EXPECT_EQ(p.portsPerControl, 2);
    ASSERT_EQ(p.ports.size(), 2u);
    ASSERT_EQ(p.ports[0].size(), 2u);
    EXPECT_TRUE(p.ports[1].empty());
    EXPECT_EQ(p.ports[0][1].x, -30);
    EXPECT_EQ(p.ports[0][1].y, 40);
    EXPECT_EQ(p.ports[0][1].status, 2);
    // Statuses are kept because the writer stamps version "2.30"; ReadsValuesAsTheFormatSays shows
    // that "2.1" or a missing version drops them.
    EXPECT_TRUE(r.loaded.statusKept);
    // At lampRad 5 the scene starts are the canvas starts doubled (-1000 gives -2000, -500 gives
    // -1000), and the scene sizes are the dot counts times 40 (200 gives 8000, 100 gives 4000).
    EXPECT_EQ(r.loaded.sceneX, -2000);
    EXPECT_EQ(r.loaded.sceneY, -1000);
    EXPECT_EQ(r.loaded.sceneWidth, 8000);
    EXPECT_EQ(r.loaded.sceneHeight, 4000);
}

// How values of older or foreign files are taken: the version decides whether statuses are
// kept, lampRad scales, values that are missing or not whole numbers read as 0, and ports
// beyond the array are empty.
TEST(ProjectFileTest, ReadsValuesAsTheFormatSays)
{
    // version and lampRad are pasted in raw, so a case can pass null or a quoted string.
    // "portCount" is 3 but only one port object is present, and it claims exactly the three dots
    // each case supplies.
    const auto doc = [](const char* version, const char* lampRad, const char* dots) {
        return QByteArray("{\"version\": ") + version + ", \"lampRad\": " + lampRad +
               ", \"canvasStartX\": -1000, \"canvasStartY\": 300, \"canvasHDots\": 10, \"canvasVDots\": 20,"
               " \"controlType\": 4, \"portCount\": 3, \"ports\": [{\"dotCount\": 3, \"dots\": " +
               dots + "}]}";
    };
    struct Case
    {
        const char* name;
        QByteArray json;
        bool statusKept;
        int startX;
        // These are the expected lamps of the only port in the file. Their statuses are compared
        // only in cases that keep statuses.
        std::vector<LayoutDot> port0;
    };
    // Worked values: with lampRad 10, x 20 reads as 10 and startX -1000 as -500; lampRad 0 gives
    // the same result. A dot of 10.5, "7" or true, an array entry [1], and a bare 7 each become a
    // lamp at (0, 0) instead of being refused.
    const Case cases[] = {
        {"current version",
         doc("\"2.30\"", "5", "[{\"x\":10,\"y\":20,\"status\":1},{\"x\":30,\"y\":40,\"status\":2},{}]"),
         true,
         -1000,
         {dot(10, 20, 1), dot(30, 40, 2), dot(0, 0)}},
        {"version 2.1 drops the status",
         doc("\"2.1\"", "5", "[{\"x\":10,\"y\":20,\"status\":1},{},{}]"),
         false,
         -1000,
         {dot(10, 20, 1), dot(0, 0), dot(0, 0)}},
        {"no version",
         doc("null", "5", "[{},{\"x\":null},{}]"),
         false,
         -1000,
         {dot(0, 0), dot(0, 0), dot(0, 0)}},
        {"lampRad 10 halves",
         doc("\"2.30\"", "10", "[{\"x\":20,\"y\":-40},{},{}]"),
         true,
         -500,
         {dot(10, -20), dot(0, 0), dot(0, 0)}},
        {"lampRad 0 acts as 10",
         doc("\"2.30\"", "0", "[{\"x\":20,\"y\":40},{},{}]"),
         true,
         -500,
         {dot(10, 20), dot(0, 0), dot(0, 0)}},
        {"fractions and texts read as 0",
         doc("\"2.30\"", "5", "[{\"x\":10.5,\"y\":\"7\",\"status\":true},[1],7]"),
         true,
         -1000,
         {dot(0, 0), dot(0, 0), dot(0, 0)}},
    };
    for (const Case& c : cases) {
        const ProjectFile::ReadResult r = ProjectFile::read(c.json);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
        EXPECT_EQ(r.loaded.statusKept, c.statusKept) << c.name;
        EXPECT_EQ(r.loaded.project.canvasStartX, c.startX) << c.name;
        // portCount decides how many ports exist, so ports 2 and 3 are created empty even though
        // the "ports" array holds only one object.
        ASSERT_EQ(r.loaded.project.ports.size(), 3u) << c.name;
        const std::vector<LayoutDot>& got = r.loaded.project.ports[0];
        ASSERT_EQ(got.size(), c.port0.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.port0[i].x) << c.name << " lamp " << i;
            EXPECT_EQ(got[i].y, c.port0[i].y) << c.name << " lamp " << i;
            // When statuses are dropped, this test does not pin down the value read, so the
            // statuses listed for those cases are not compared.
            if (c.statusKept) {
                EXPECT_EQ(got[i].status, c.port0[i].status) << c.name << " lamp " << i;
            }
        }
        EXPECT_TRUE(r.loaded.project.ports[1].empty() && r.loaded.project.ports[2].empty()) << c.name;
    }
}

// A port's lamps are what its "dots" hold: a "dotCount" beyond them is refused, saying what
// the file claims, and one below them takes only that many.
TEST(ProjectFileTest, APortMakesNoMoreLampsThanItsDotsHold)
{
    // The ports text is pasted in raw and portCount is given separately, so a case can describe
    // any mix of counts and dots that a valid header can carry.
    const auto file = [](const QByteArray& ports, int portCount) {
        return "{\"canvasHDots\": 100, \"canvasStartX\": -500, \"canvasStartY\": -500, \"canvasVDots\": 100, "
               "\"controlType\": 8, \"lampRad\": 5, \"portCount\": " +
               QByteArray::number(portCount) + ", \"ports\": [" + ports + "], \"version\": \"2.30\"}";
    };
    // 30 ports claiming 65,000 lamps each, 1.95 million in all (within the lamp limit), in
    // 1.6 KB: none of them is in the file.
    QByteArray claims;
    // These claims total 1,950,000 lamps, which the file-wide lamp limit allows, so only the check
    // of claims against held dots can refuse this file.
    for (int p = 0; p < 30; ++p)
        claims += QByteArray(p ? ", " : "") +
                  "{\"dotCount\": 65000, \"dots\": [], \"portNum\": " + QByteArray::number(p) + "}";
    const QByteArray empty = file(claims, 30);
    // Keeping the file under 1700 bytes makes the claim about a thousand lamps per byte, which is
    // the imbalance the refusal has to catch.
    ASSERT_LT(empty.size(), 1700);
    const QByteArray twoDots = "[{\"x\": 10, \"y\": 0}, {\"x\": 20, \"y\": 0}]";
    // The expected reasons give the whole file's claimed and held totals, then the first port
    // whose claim exceeds its dots, counted from 1 even though "portNum" counts from 0. For
    // example, 2 + 3 claimed against 2 + 2 held gives "claims 5", "holds 4" and "port 2".
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } refused[] = {
        {"1.95 million lamps claimed, none held", empty,
         "claims 1950000 lamps (\"dotCount\") but holds 0 of them: port 1 claims 65000 and holds 0"},
        {"one lamp more than held",
         file("{\"dotCount\": 2, \"dots\": " + twoDots + "}, {\"dotCount\": 3, \"dots\": " + twoDots + "}",
              2),
         "claims 5 lamps (\"dotCount\") but holds 4 of them: port 2 claims 3 and holds 2"},
        {"dots that are no array", file("{\"dotCount\": 1, \"dots\": 5}", 1),
         "claims 1 lamps (\"dotCount\") but holds 0 of them: port 1 claims 1 and holds 0"},
        {"no dots", file("{\"dotCount\": 1}", 1), "port 1 claims 1 and holds 0"},
    };
    // A refusal must leave no ports behind, so a caller that ignores ok still gets no partly built
    // layout.
    for (const auto& c : refused) {
        const ProjectFile::ReadResult r = ProjectFile::read(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.name << ": " << r.error.toStdString();
        EXPECT_TRUE(r.loaded.project.ports.empty()) << c.name;
    }

    // A count below the dots takes the first ones; a port without a count takes none.
    const ProjectFile::ReadResult r = ProjectFile::read(
        file("{\"dotCount\": 1, \"dots\": " + twoDots + "}, {\"dots\": " + twoDots + "}", 2));
    // A dotCount of 1 takes the first of the two dots (x 10), and the port without a dotCount
    // takes none of its two dots, which shows that dotCount, not the array length, decides.
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.loaded.project.ports.size(), 2u);
    ASSERT_EQ(r.loaded.project.ports[0].size(), 1u);
    EXPECT_EQ(r.loaded.project.ports[0][0].x, 10);
    EXPECT_TRUE(r.loaded.project.ports[1].empty());
}

// What JSON allows beyond this program's own layout is read: a leading byte-order mark, text
// in UTF-8, white space after the object, and of two equal keys the last one.
TEST(ProjectFileTest, ReadsJsonWrittenByOtherPrograms)
{
    // Each case edits this known-good output in one place, so the only reason a case can fail is
    // the variation it names.
    const QByteArray good = ProjectFile::write(smallProject());
    const struct
    {
        const char* name;
        QByteArray bytes;
        int portsPerControl;
    } cases[] = {
        {"a byte-order mark", "\xef\xbb\xbf" + good, 2},
        {"UTF-8 text in a string",
         QByteArray(good).replace("\"2.30\"", "\"2.30 \xe7\x89\x88\xf0\x9f\x98\x80\""), 2},
        {"white space after the object", good + " \r\n\t\n", 2},
        {"slashes and an escaped quote in a string",
         QByteArray(good).replace("\"2.30\"", "\"2.30 \\\" // \\/* not a comment\""), 2},
        {"the last of two equal keys",
         QByteArray(good).replace("\"controlType\": 2,", "\"controlType\": 1,\n    \"controlType\": 2,"), 2},
        {"the last of two equal keys, the other way round",
         QByteArray(good).replace("\"controlType\": 2,", "\"controlType\": 2,\n    \"controlType\": 4,"), 4},
        {"an escaped key", QByteArray(good).replace("\"controlType\"", "\"\\u0063ontrolType\""), 2},
        {"a whole number with a point and an exponent",
         QByteArray(good).replace("\"controlType\": 2", "\"controlType\": 0.04e2"), 4},
    };
    for (const auto& c : cases) {
        const ProjectFile::ReadResult r = ProjectFile::read(c.bytes);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error.toStdString();
        // portsPerControl is the value each case's edit targets, and the port counts show that the
        // rest of the file was read as before.
        EXPECT_EQ(r.loaded.project.portsPerControl, c.portsPerControl) << c.name;
        EXPECT_EQ(r.loaded.project.ports.size(), 2u) << c.name;
        EXPECT_EQ(r.loaded.project.ports[0].size(), 2u) << c.name;
    }
}

// Damaged and hostile files are refused whole, with a reason, before anything is built.
TEST(ProjectFileTest, RefusesDamagedAndHostileFiles)
{
    const QByteArray good = ProjectFile::write(smallProject());
    // The lambda returns a copy of good with one edit made, leaving good untouched for the other
    // cases, and the result can be edited further with .replace, as the scene cases do.
    const auto with = [&](const char* from, const char* to) {
        QByteArray b = good;
        return b.replace(from, to);
    };
    // The two lamp-limit cases contrast: 1,500,000 + 1,500,000 = 3,000,000 is refused here, while
    // 1,950,000 is accepted in APortMakesNoMoreLampsThanItsDotsHold. Both scene cases also lower
    // lampRad to 1, where 10 halves read values and 5 keeps them. The nesting case is 5000
    // brackets deep.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"not JSON", "lamps"},
        {"an array", "[1, 2]"},
        {"no port", with("\"portCount\": 2", "\"portCount\": 0")},
        {"no ports per control", with("\"controlType\": 2", "\"controlType\": 0")},
        {"ports per control as text", with("\"controlType\": 2", "\"controlType\": \"2\"")},
        {"huge port count", with("\"portCount\": 2", "\"portCount\": 2000000000")},
        {"huge dot count", with("\"dotCount\": 2", "\"dotCount\": 2147483647")},
        {"lamp counts adding up past the limit", "{\"controlType\": 1, \"portCount\": 2, \"ports\": "
                                                 "[{\"dotCount\": 1500000}, {\"dotCount\": 1500000}]}"},
        {"negative canvas", with("\"canvasHDots\": 200", "\"canvasHDots\": -1")},
        {"huge canvas", with("\"canvasVDots\": 100", "\"canvasVDots\": 100001")},
        {"canvas start beyond any scene",
         with("\"lampRad\": 5", "\"lampRad\": 1")
             .replace("\"canvasStartX\": -1000", "\"canvasStartX\": 2000000000")},
        {"lamp beyond any scene",
         with("\"x\": 10", "\"x\": 2000000000").replace("\"lampRad\": 5", "\"lampRad\": 1")},
        {"nested too deep", QByteArray(5000, '[') + QByteArray(5000, ']')},
        // What lenient JSON readers take but JSON is not.
        {"a comment", with("\"lampRad\": 5,", "\"lampRad\": 5, // radius")},
        {"a block comment", "/* layout */" + good},
        {"a trailing comma", with("\"portNum\": 1\n", "\"portNum\": 1,\n")},
        {"text after the object", good + "{}"},
        {"a word after the object", good + "lamps"},
        {"an invalid byte in a string", with("\"2.30\"", "\"2.30\xff\"")},
        {"a cut UTF-8 sequence in a string", with("\"2.30\"", "\"2.30\xe4\xb8\"")},
        {"an overlong UTF-8 form in a string", with("\"2.30\"", "\"2.30\xc0\xae\"")},
        {"a surrogate in UTF-8 in a string", with("\"2.30\"", "\"2.30\xed\xa0\x80\"")},
        {"half of a surrogate pair as an escape", with("\"2.30\"", "\"2.30\\ud800\"")},
        {"a line break inside a string", with("\"2.30\"", "\"2.\n30\"")},
        {"a number with a leading zero", with("\"controlType\": 2", "\"controlType\": 02")},
        {"a key without quotes", with("\"controlType\"", "controlType")},
    };
    // Every case must fail with a reason and build no port, which covers refusals found while
    // parsing, while checking counts and while checking scene bounds.
    for (const auto& c : cases) {
        const ProjectFile::ReadResult r = ProjectFile::read(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        EXPECT_TRUE(r.loaded.project.ports.empty()) << c.name;
    }
}

// The bound on a file's size follows what the largest layout takes as this program writes
// it: no lamp and no port takes more than the bound reckons with.
TEST(ProjectFileTest, TheLargestRecordsFitTheFileBound)
{
    // 1000 empty ports are written and the size is divided by 1000. The result includes a share of
    // the header, so it slightly overstates the real cost of one port.
    ProjectFile::Project p = smallProject();
    p.ports.assign(1000, {});
    const QByteArray emptyPorts = ProjectFile::write(p);
    EXPECT_LE(emptyPorts.size() / 1000, ProjectFile::kPortRecordBytes);
    p.ports.assign(1, {});
    // onePort is the same file without lamps; subtracting its size below leaves only what the 1000
    // lamps themselves add.
    const QByteArray onePort = ProjectFile::write(p);
    for (int i = 0; i < 1000; ++i)
        p.ports[0].push_back(dot(-1.0e9, -1.0e9, 2)); // the farthest a lamp may lie
    const QByteArray lamps = ProjectFile::write(p);
    EXPECT_LE((lamps.size() - onePort.size()) / 1000, ProjectFile::kLampRecordBytes);
    // This ties the three constants together: kMaxFileBytes must cover kMaxLamps full-size lamp
    // records plus kMaxPorts port records, or a largest legal layout could be written and then
    // refused on its size.
    EXPECT_GE(ProjectFile::kMaxFileBytes, ProjectFile::kMaxLamps * ProjectFile::kLampRecordBytes +
                                              ProjectFile::kMaxPorts * ProjectFile::kPortRecordBytes);
}

namespace {

LampTypeRecord lampType()
{
    LampTypeRecord t;
    t.name = QStringLiteral("灯A");
    t.icNum = 3;
    t.useWhite = true;
    t.whiteRate = 0x12345; // the low 16 bits go into the file
    t.adjustRed = 1;
    t.adjustGreen = 2;
    t.adjustBlue = 3;
    t.adjustWhite = -4;
    t.isOeReverse = true;
    t.rgbwModeFlag = 5;
    t.adjustAddBright = 6;
    t.grayBit = 8;
    t.gamma = 2.8f;
    t.sup1 = 1;
    t.sup2 = -1;
    t.pins = QByteArray("\x01\xfe", 2);
    return t;
}

} // namespace

// Dots are divided by 10 into cells: (20,30), (40,30) and (30,50) become (2,3), (4,3) and (3,5),
// which gives minX 2 and minY 3. With spacing 2, lamp 2 lands at ((4-2)*2, 0) = (4, 0) and lamp 3
// at (2, 4). Columns 2..4 and rows 3..5 give 3*2 = 6 for both width and height.
TEST(LayoutExportsTest, WritesTheDotFile)
{
    // Cells: (2,3), (4,3) on port 1; none on port 2; (3,5) on port 3. minX 2, minY 3.
    const LayoutPorts ports = {{dot(20, 30), dot(40, 30)}, {}, {dot(30, 50)}};
    const LayoutExports::DotResult r =
        LayoutExports::writeDot(ports, 2, QStringLiteral("DMX512"), {lampType()});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    GoldenBytes g;
    g.i32(3, "lamp count").i32(3 * 2, "width").i32(3 * 2, "height");
    // Each port's lamp count is a u16 written in port order, with a 0 for the empty port 2; the
    // lamp coordinates that follow run through all ports in the same order.
    g.u16(3, "port count").u16(2, "port 1 lamps").u16(0, "port 2 lamps").u16(1, "port 3 lamps");
    g.i32(0, "lamp 1 x").i32(0, "lamp 1 y").i32(4, "lamp 2 x").i32(0, "lamp 2 y");
    g.i32(2, "lamp 3 x").i32(4, "lamp 3 y");
    // The lamp-type name is repeated once per port, including the empty one, each time with its
    // byte length of 6.
    for (int p = 0; p < 3; ++p)
        g.u16(6, "name bytes").raw("DMX512", "port lamp-type name");
    g.u16(1, "lamp type count");
    g.u16(4, "type name bytes")
        .raw("\xe7\x81\xaf"
             "A",
             "type name (UTF-8)");
    // The pin count of 2 comes from the length of pins. whiteRate 0x12345 keeps only 0x2345.
    g.u16(3, "ic-num").u16(2, "pin count").u16(1, "use-white").u16(0x2345, "white-rate (low 16 bits)");
    g.u16(1, "adjust-red").u16(2, "adjust-green").u16(3, "adjust-blue").u16(0xfffc, "adjust-white");
    // lampType leaves the latch, data and clock flags unset, and they are written as 0.
    g.u16(1, "is-oe-reverse").u16(0, "is-latch-reverse").u16(0, "is-data-reverse").u16(0, "is-clk-reverse");
    g.u16(5, "rgbw-mode-flag").u16(6, "adjust-add-bright").u16(8, "grayBit").u16(2, "gamma truncated");
    // These are four single bytes, not u16s: sup1 is 1, sup2 is -1 as 0xff, and sup3 and sup4 are
    // unset and written as 0.
    g.u8({1, 0xff, 0, 0}, "sup1..sup4");
    g.u16(1, "pin 1").u16(0xfffe, "pin 2 sign-extended");
    EXPECT_TRUE(g.matches(r.bytes));
}

TEST(LayoutExportsTest, DotFileOfOneLampAndCountsThatDoNotFit)
{
    // A single lamp is its own minimum, so it lands at (0, 0), and width and height each equal one
    // spacing (3). An empty name and an empty type list each cost one u16 of 0.
    const LayoutExports::DotResult one = LayoutExports::writeDot({{dot(-70, 90)}}, 3, QString(), {});
    ASSERT_TRUE(one.ok);
    GoldenBytes g;
    g.i32(1, "lamp count").i32(3, "width = spacing").i32(3, "height = spacing").u16(1, "port count");
    g.u16(1, "port 1 lamps").i32(0, "x").i32(0, "y").u16(0, "empty name").u16(0, "no lamp types");
    EXPECT_TRUE(g.matches(one.bytes));

    // 65536 lamps in one port, or 65536 ports, no longer fit the u16 counts of the .dot header, so
    // both are refused instead of wrapping to 0.
    LayoutPorts crowded(1);
    crowded[0].resize(65536);
    EXPECT_FALSE(LayoutExports::writeDot(crowded, 1, QString(), {}).ok);
    EXPECT_FALSE(LayoutExports::writeDot(LayoutPorts(65536), 1, QString(), {}).ok);
}

namespace {

// `count` lamps in a row from cell (x0, y).
std::vector<LayoutDot> run(int count, int x0 = 0, int y = 0)
{
    // Lamps are placed 10 scene units apart, so that lamp i falls in cell (x0 + i, y) after the
    // division by 10 seen in the .dot test.
    std::vector<LayoutDot> dots;
    for (int i = 0; i < count; ++i)
        dots.push_back(dot(10.0 * (x0 + i), 10.0 * y));
    return dots;
}

// Every row ends in CRLF, so splitting leaves an empty string at the end, which removeLast drops;
// the check before it rules out a last row without its line end.
QStringList rowsOf(const QByteArray& csv)
{
    EXPECT_TRUE(csv.endsWith("\r\n"));
    QStringList rows = QString::fromLatin1(csv).split(QStringLiteral("\r\n"));
    rows.removeLast();
    return rows;
}

} // namespace

TEST(LayoutExportsTest, CsvRowsNumberUniversesAndChannels)
{
    // A row holds the running number as "#" and four digits, "LED", the lamp number, column and
    // row offsets from the smallest cell, two zeros, the universe, and the start channel. Here the
    // second argument is 6 universes per port, yet a single lamp still sits in universe 01 at
    // channel 1.
    EXPECT_EQ(LayoutExports::writeCsv({{dot(50, -20)}}, 6, false),
              QByteArray("#0001,LED,1,0,0,0,0,01,1\r\n"));

    // RGB, one universe: the 171st lamp gets no row.
    QStringList rows = rowsOf(LayoutExports::writeCsv({run(171)}, 1, false));
    // RGB takes 3 channels, so 170 lamps fill 510 of 512 channels, and the 171st, which would need
    // 511 to 513, is left out when the port has only one universe. Lamp 170 starts at channel 1 +
    // 3*169 = 508.
    ASSERT_EQ(rows.size(), 170);
    EXPECT_EQ(rows[1], QStringLiteral("#0002,LED,2,1,0,0,0,01,4"));
    EXPECT_EQ(rows[169], QStringLiteral("#0170,LED,170,169,0,0,0,01,508"));

    // RGB, two universes: lamp 171 starts the next universe at channel 1.
    rows = rowsOf(LayoutExports::writeCsv({run(171)}, 2, false));
    ASSERT_EQ(rows.size(), 171);
    EXPECT_EQ(rows[170], QStringLiteral("#0171,LED,171,170,0,0,0,02,1"));

    // RGBW: channels 1, 5, ..., 509, then 1 at lamp 129 in the next universe.
    rows = rowsOf(LayoutExports::writeCsv({run(129)}, 2, true));
    // RGBW takes 4 channels, so 128 lamps exactly fill 512: lamp 128 starts at 1 + 4*127 = 509 and
    // lamp 129 moves to universe 02.
    EXPECT_EQ(rows[127], QStringLiteral("#0128,LED,128,127,0,0,0,01,509"));
    EXPECT_EQ(rows[128], QStringLiteral("#0129,LED,129,128,0,0,0,02,1"));

    // Ports 1 and 3 filled, port 2 empty: five rows at (0, 0) in universe 1 + U; port 3 in 1 + 2U.
    // Offsets are from the smallest column (2) and row (3) of all lamps.
    rows = rowsOf(LayoutExports::writeCsv({run(1, 2, 4), {}, run(2, 5, 3)}, 3, false));
    // Port p starts at universe 1 + (p-1)*U with U = 3, giving 01, 04 and 07. The empty port 2
    // still yields five rows at (0, 0) on channels 1 to 13, and the running numbers carry on
    // through them. Port 3's cells (5,3) and (6,3) give column offsets 3 and 4.
    const QStringList expected = {
        "#0001,LED,1,0,1,0,0,01,1", "#0002,LED,2,0,0,0,0,04,1",  "#0003,LED,3,0,0,0,0,04,4",
        "#0004,LED,4,0,0,0,0,04,7", "#0005,LED,5,0,0,0,0,04,10", "#0006,LED,6,0,0,0,0,04,13",
        "#0007,LED,7,3,0,0,0,07,1", "#0008,LED,8,4,0,0,0,07,4",
    };
    EXPECT_EQ(rows, expected);

    // Wider running numbers print in full.
    rows = rowsOf(LayoutExports::writeCsv(LayoutPorts(8, run(1360)), 8, false));
    // 8 ports of 1360 lamps give 10880 rows. 1360 lamps fill exactly 8 universes of 170, so port 8
    // runs from universe 57 to 64, written here as 064. Its last lamp is at column 1359, channel
    // 508.
    ASSERT_EQ(rows.size(), 10880);
    EXPECT_EQ(rows.last(), QStringLiteral("#10880,LED,10880,1359,0,0,0,064,508"));
}

namespace {

// Every change a save would write changes the digest; the same project gives the same one.
TEST(ProjectDigest, DiffersForEveryChangeASaveWouldWrite)
{
    // Calling projectDigest twice on equal projects must give equal results, or each change below
    // could differ for no reason of its own.
    const QByteArray original = projectDigest(smallProject());
    EXPECT_EQ(projectDigest(smallProject()), original);
    // Each change touches one thing that ProjectFile::write puts into the file, including order
    // and grouping, which leave the set of positions unchanged.
    const struct
    {
        const char* what;
        std::function<void(ProjectFile::Project&)> change;
    } changes[] = {
        {"canvas start", [](ProjectFile::Project& p) { p.canvasStartX += 10; }},
        {"canvas size", [](ProjectFile::Project& p) { p.canvasVDots += 1; }},
        {"ports per control", [](ProjectFile::Project& p) { p.portsPerControl = 4; }},
        {"a lamp moved", [](ProjectFile::Project& p) { p.ports[0][1].y += 10; }},
        {"a lamp's state", [](ProjectFile::Project& p) { p.ports[0][0].status = 1; }},
        {"wiring order", [](ProjectFile::Project& p) { std::swap(p.ports[0][0], p.ports[0][1]); }},
        {"a lamp in the next port",
         [](ProjectFile::Project& p) {
             // The last lamp moves from port 0 to port 1, so the lamp count and every position
             // stay the same and only the port it belongs to differs.
             p.ports[1].push_back(p.ports[0].back());
             p.ports[0].pop_back();
         }},
        {"a port more", [](ProjectFile::Project& p) { p.ports.emplace_back(); }},
    };
    for (const auto& c : changes) {
        // Each change starts from a fresh project, so no earlier change carries over into the next
        // comparison.
        ProjectFile::Project changed = smallProject();
        c.change(changed);
        EXPECT_NE(projectDigest(changed), original) << c.what;
    }
}

} // namespace
