/*
 * Turns the layout's ports into an ASCII DXF drawing with dxflib and returns its bytes. write()
 * first converts every lamp to a drawing point and records all of them in a LampPlaces set. Only
 * then does writePort draw each non-empty port, with labelPlace keeping the label off any lamp.
 * Sections go out in the order DXF expects: header, tables, blocks, entities, objects, EOF. The
 * finished file is read back and refused when it is too large or lacks its final EOF line.
 */
#include "DxfExport.h"

#include <QFile>
#include <QTemporaryDir>

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <set>
#include <utility>

namespace DxfExport {

namespace {

struct DrawingPoint
{
    double x;
    double y;
};

// Writes a fixed table section. Each table* call is given the count of entries that follow it (3
// linetypes, 3 layers, 1 style, 1 appid), so a change to the entries must change the count too.
void writeTables(DL_Dxf& dxf, DL_WriterA& dw)
{
    dw.sectionTables();
    dxf.writeVPort(dw);
    dw.tableLinetypes(3);
    dxf.writeLinetype(dw, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
    dw.tableEnd();
    dw.tableLayers(3);
    dxf.writeLayer(dw, DL_LayerData("0", 0), DL_Attributes("", 250, 1, "CONTINUOUS", 1.0));
    dxf.writeLayer(dw, DL_LayerData("mainlayer", 0), DL_Attributes("", 7, 1, "CONTINUOUS", 1.0));
    dxf.writeLayer(dw, DL_LayerData("anotherlayer", 0), DL_Attributes("", 250, 100, "CONTINUOUS", 1.0));
    dw.tableEnd();
    dw.tableStyle(1);
    dxf.writeStyle(dw, DL_StyleData("standard", 0, 2.5, 1.0, 0.0, 0, 2.5, "txt", ""));
    dw.tableEnd();
    dxf.writeView(dw);
    dxf.writeUcs(dw);
    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();
    dxf.writeDimStyle(dw, 1, 1, 1, 1, 1);
    dxf.writeBlockRecord(dw); // *Model_Space, *Paper_Space, *Paper_Space0
    dxf.writeBlockRecord(dw, "myblock1");
    dxf.writeBlockRecord(dw, "myblock2");
    dw.tableEnd();
    dw.sectionEnd();
}

// Gives every block record written in writeTables an empty block; the names here must stay the
// same as the records there.
void writeBlocks(DL_Dxf& dxf, DL_WriterA& dw)
{
    dw.sectionBlocks();
    for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0", "myblock1", "myblock2"}) {
        dxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();
}

// The drawing positions of all lamps (whole units).
class LampPlaces
{
public:
    void add(const DrawingPoint& p) { m_places.insert(key(p)); }
    bool taken(const DrawingPoint& p) const { return m_places.count(key(p)) > 0; }

private:
    // Exact double comparison is enough here: every lamp place comes from an int cast, so equal
    // cells give equal keys. The half-unit fallback in labelPlace can never match one.
    static std::pair<double, double> key(const DrawingPoint& p) { return {p.x, p.y}; }
    std::set<std::pair<double, double>> m_places;
};

// Where a port's label stands: two units left of and one above its first lamp. Where another
// lamp stands there, the import would start the port's wiring at that lamp's lines, so the
// label moves half a unit diagonally inward, where no lamp can stand.
DrawingPoint labelPlace(const DrawingPoint& first, const LampPlaces& lamps)
{
    const DrawingPoint place{first.x - 2, first.y + 1};
    if (!lamps.taken(place))
        return place;
    return DrawingPoint{first.x - 1.5, first.y + 0.5};
}

void writePort(DL_Dxf& dxf, DL_WriterA& dw, int portNumber, const std::vector<DrawingPoint>& lamps,
               const LampPlaces& places)
{
    const DL_Attributes shape("mainlayer", 256, 1, "BYLAYER", 1.0);
    const DL_Attributes label("mainlayer", 255, -1, "BYLAYER", 1.0);
    // Needs a non-empty lamp list; write() skips empty ports before calling.
    const DrawingPoint first = lamps.front();
    const DrawingPoint at = labelPlace(first, places);
    const std::string text = QStringLiteral("P%1").arg(portNumber).toLatin1().toStdString();
    dxf.writeText(dw, DL_TextData(at.x, at.y, 0, 0, 0, 0, 1, 1, 0, 0, 0, text, "Standard", 0), label);
    dxf.writeLine(dw, DL_LineData(at.x, at.y, 0, first.x, first.y, 0), shape);
    dxf.writeCircle(dw, DL_CircleData(first.x, first.y, 0, 0.5), shape);
    // The first lamp's circle is drawn before the loop. Each later lamp gets its circle and then
    // the line from the lamp before it, so the lines form one unbroken path from the label.
    for (std::size_t k = 1; k < lamps.size(); ++k) {
        const DrawingPoint& from = lamps[k - 1];
        const DrawingPoint& to = lamps[k];
        dxf.writeCircle(dw, DL_CircleData(to.x, to.y, 0, 0.5), shape);
        dxf.writeLine(dw, DL_LineData(from.x, from.y, 0, to.x, to.y, 0), shape);
    }
}

} // namespace

QByteArray write(const LayoutPorts& ports, QString* error, qint64 maxBytes)
{
    // dxflib writes to a named file only; it writes into a private folder, and the caller
    // puts the bytes where they belong.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder: %1").arg(folder.errorString());
        return QByteArray();
    }
    const QString path = folder.filePath(QStringLiteral("layout.dxf"));
    const LayoutExtent extent = LampLayout::measure(ports);
    {
        DL_Dxf dxf;
        DL_WriterA dw(QFile::encodeName(path).constData(), DL_Codes::AC1015);
        if (dw.openFailed()) {
            if (error)
                *error = QStringLiteral("the drawing could not be created");
            return QByteArray();
        }
        // dxflib's writeHeader leaves the header section open for extra variables; none are added,
        // so it is closed at once.
        dxf.writeHeader(dw);
        dw.sectionEnd();
        writeTables(dxf, dw);
        writeBlocks(dxf, dw);
        dw.sectionEntities();
        // All lamp places are gathered before any port is drawn, because a port's label must avoid
        // the lamps of later ports too.
        std::vector<std::vector<DrawingPoint>> drawing(ports.size());
        LampPlaces places;
        for (std::size_t p = 0; p < ports.size(); ++p) {
            drawing[p].reserve(ports[p].size());
            for (const LayoutDot& dot : ports[p]) {
                // Example: with extent.maxY = 5 and dot.y = 23, y = 5 - 2.3 = 2.7, which truncates
                // to 2.
                drawing[p].push_back(
                    DrawingPoint{static_cast<double>(LampLayout::cellOffset(dot.x, extent.minX)),
                                 static_cast<double>(static_cast<int>(extent.maxY - dot.y / 10.0))});
                places.add(drawing[p].back());
            }
        }
        for (std::size_t p = 0; p < ports.size(); ++p) {
            if (!drawing[p].empty())
                writePort(dxf, dw, static_cast<int>(p) + 1, drawing[p], places);
        }
        dw.sectionEnd();
        dxf.writeObjects(dw);
        dxf.writeObjectsEnd(dw);
        dw.dxfEOF();
        dw.close();
    }
    // The program's own file in its private folder, read back whole.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("the drawing could not be read back: %1").arg(file.errorString());
        return QByteArray();
    }
    // Nothing is written that the import would refuse.
    if (file.size() > maxBytes) {
        if (error)
            *error = QStringLiteral("the drawing would be %1 bytes, more than the %2 a drawing may have")
                         .arg(file.size())
                         .arg(maxBytes);
        return QByteArray();
    }
    const QByteArray bytes = file.readAll();
    // dxflib does not report failed writes; a drawing without its end was cut short.
    if (!bytes.trimmed().endsWith("\nEOF")) {
        if (error)
            *error = QStringLiteral("the drawing was cut short while it was written");
        return QByteArray();
    }
    return bytes;
}

} // namespace DxfExport
