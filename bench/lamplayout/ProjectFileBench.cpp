// Saving and opening a project of 100,000 lamps (100 ports of 1000), against writing and
// parsing the same JSON document with JsonCpp alone, both through the same file writer; and
// importing a drawing of 100,000 lamp circles on their wiring lines, and one of 40,000 circles
// far larger than the drawing, against dxflib reading the same file into a bare
// DL_CreationAdapter that keeps nothing. Each pair is timed in one
// run; the bounds stand next to the cases. Each case fails when its work did not happen: a
// save that did not replace the file or whose bytes do not read back to every lamp, an open
// or an import that did not give every lamp of the file.
#include "AtomicFile.h"
#include "BenchTiming.h"
#include "DxfExport.h"
#include "DxfRead.h"
#include "FileReplacements.h"
#include "ProjectFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPorts = 100;
constexpr int kLampsPerPort = 1000;

constexpr int kLamps = kPorts * kLampsPerPort;

constexpr benchmark::IterationCount kIterations = 10;

template <typename Ports> int lampsOf(const Ports& ports)
{
    int lamps = 0;
    for (const auto& port : ports)
        lamps += int(port.size());
    return lamps;
}

// Where the files of the run go; removed at the program's end.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

ProjectFile::Project project()
{
    ProjectFile::Project p;
    p.canvasStartX = -2000;
    p.canvasStartY = -2000;
    p.canvasHDots = 400;
    p.canvasVDots = 400;
    p.portsPerControl = 12;
    p.ports.resize(kPorts);
    for (int port = 0; port < kPorts; ++port) {
        for (int k = 0; k < kLampsPerPort; ++k) {
            // Each port snakes through a 40 x 25 block of cells; blocks stand apart so that no
            // label of the drawing lands on another port's lamp.
            const int row = k / 40;
            const int column = row % 2 ? 39 - k % 40 : k % 40;
            p.ports[static_cast<std::size_t>(port)].push_back(LayoutDot{
                10.0 * (column + 43 * (port % 10)), 10.0 * (row + 27 * (port / 10)), k % 7 == 0 ? 2 : 0});
        }
    }
    return p;
}

// The same document as a JsonCpp value tree.
Json::Value jsonOf(const ProjectFile::Project& p)
{
    Json::Value root(Json::objectValue);
    root["canvasHDots"] = p.canvasHDots;
    root["canvasStartX"] = p.canvasStartX;
    root["canvasStartY"] = p.canvasStartY;
    root["canvasVDots"] = p.canvasVDots;
    root["controlType"] = p.portsPerControl;
    root["lampRad"] = 5;
    root["portCount"] = static_cast<int>(p.ports.size());
    Json::Value ports(Json::arrayValue);
    for (std::size_t i = 0; i < p.ports.size(); ++i) {
        Json::Value port(Json::objectValue);
        port["dotCount"] = static_cast<int>(p.ports[i].size());
        Json::Value dots(Json::arrayValue);
        for (const LayoutDot& d : p.ports[i]) {
            Json::Value dot(Json::objectValue);
            dot["status"] = d.status;
            dot["x"] = static_cast<int>(d.x);
            dot["y"] = static_cast<int>(d.y);
            dots.append(std::move(dot));
        }
        port["dots"] = std::move(dots);
        port["portNum"] = static_cast<int>(i);
        ports.append(std::move(port));
    }
    root["ports"] = std::move(ports);
    root["version"] = "2.30";
    return root;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saving: ours and JsonCpp's writing of the same document, both through the same file
// writer (wall time: both wait for the disk). Measured
// 0.12 - 0.15 (JsonCpp builds a tree first); the bound is the save's goal.
constexpr BenchTiming::Goal kSaveGoal{"jsoncpp", 2.0};

void BM_SaveProject(benchmark::State& state)
{
    const ProjectFile::Project p = project();
    const QString ours = folder().filePath(QStringLiteral("ours.dotj"));
    const QString theirs = folder().filePath(QStringLiteral("jsoncpp.dotj"));
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "    ";
    FileReplacements saves(ours);
    BenchTiming::timeAgainst(
        state, kSaveGoal,
        [&] {
            if (!writeFileAtomically(ours, ProjectFile::write(p)))
                state.SkipWithError("write failed");
            saves.look();
        },
        [&] {
            const std::string text = Json::writeString(builder, jsonOf(p));
            if (!writeFileAtomically(theirs, QByteArray::fromStdString(text)))
                state.SkipWithError("write failed");
        });
    BenchTiming::checkCount(state, "saves that replaced the file", saves.count(), double(state.iterations()));
    const QByteArray written = readAll(ours);
    BenchTiming::checkCount(state, "bytes read back", written.size(), ProjectFile::write(p).size());
    BenchTiming::checkCount(state, "lamps read back",
                            lampsOf(ProjectFile::read(written).loaded.project.ports), kLamps);
}

// Opening: ours and JsonCpp's parsing of the same file, each reading it first. Measured
// 1.33 - 1.44; the bound is the open's goal.
constexpr BenchTiming::Goal kOpenGoal{"jsoncpp", 2.0};

void BM_OpenProject(benchmark::State& state)
{
    const QString path = folder().filePath(QStringLiteral("open.dotj"));
    if (!writeFileAtomically(path, ProjectFile::write(project()))) {
        state.SkipWithError("the file to open could not be written");
        return;
    }
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    BenchTiming::timeAgainst(
        state, kOpenGoal,
        [&] {
            const ProjectFile::ReadResult r = ProjectFile::read(readAll(path));
            if (!r.ok)
                state.SkipWithError("read failed");
            BenchTiming::checkCount(state, "lamps opened", lampsOf(r.loaded.project.ports), kLamps);
            benchmark::DoNotOptimize(r.loaded.project.ports.data());
        },
        [&] {
            const QByteArray bytes = readAll(path);
            Json::Value root;
            std::string errors;
            if (!reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors))
                state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(root);
        });
}

// Empty when the drawing could not be written.
QString drawingPath()
{
    const QString path = folder().filePath(QStringLiteral("layout.dxf"));
    if (!QFile::exists(path) && !writeFileAtomically(path, DxfExport::write(project().ports)))
        return QString();
    return path;
}

// The import's steps on a drawing, as the main window takes them: its lamps by port.
std::vector<std::vector<QPoint>> imported(const QString& path, benchmark::State& state)
{
    DxfRead dxf;
    if (!dxf.readFile(path))
        state.SkipWithError("read failed");
    int maxPort = 0;
    const DxfRead::Scheme scheme = dxf.classifyLabels(maxPort);
    dxf.collectLabels(scheme, maxPort);
    dxf.buildChains();
    return dxf.portPoints();
}

// The baseline of the imports: dxflib reading the drawing into a handler that keeps nothing.
void readByDxflibAlone(const std::string& nativePath, benchmark::State& state)
{
    DL_CreationAdapter nothing;
    DL_Dxf dxf;
    if (!dxf.in(nativePath, &nothing))
        state.SkipWithError("dxflib could not read the drawing");
}

// Importing: reading the drawing, telling its labels apart and building the ports' chains,
// against dxflib alone reading the same file (both only compute once the file is cached, so
// both are timed in the thread's processor time). Measured 1.27 - 1.43; the
// bound is the import's goal.
constexpr BenchTiming::Goal kImportGoal{"dxflib", 3.0};

void BM_ImportDxf(benchmark::State& state)
{
    const QString path = drawingPath();
    const std::string nativePath = QFile::encodeName(path).toStdString();
    BenchTiming::timeAgainst(
        state, kImportGoal,
        [&] {
            const std::vector<std::vector<QPoint>> lamps = imported(path, state);
            if (BenchTiming::checkCount(state, "ports imported", double(lamps.size()), kPorts))
                BenchTiming::checkCount(state, "lamps imported", lampsOf(lamps), kLamps);
        },
        [&] { readByDxflibAlone(nativePath, state); }, BenchTiming::threadCpuTiming());
}

// 40,000 circles far larger than the drawing over a chain of 40,000 lines: every segment lies
// inside all of them, so the first line's end is the one lamp, and placing the lamps must not
// look at every circle for every segment (that took 16 s). Against dxflib alone reading the same file, in the
// thread's processor time as above. Measured 1.25 - 1.39; the bound is about twice that.
constexpr BenchTiming::Goal kHugeCirclesGoal{"dxflib", 3.0};

QString hugeCirclesPath()
{
    const QString path = folder().filePath(QStringLiteral("huge-circles.dxf"));
    if (QFile::exists(path))
        return path;
    QByteArray text = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\nP1\n";
    for (int k = 0; k < 40000; ++k) {
        const auto n = [](double v) { return QByteArray::number(v, 'g', 12) + '\n'; };
        text += "0\nLINE\n10\n" + n(k % 200) + "20\n" + n(k / 200) + "11\n" + n((k + 1) % 200) + "21\n" +
                n((k + 1) / 200) + "0\nCIRCLE\n10\n" + n(k % 200) + "20\n" + n(k / 200 + 0.5) + "40\n1e12\n";
    }
    writeFileAtomically(path, text + "0\nENDSEC\n0\nEOF\n");
    return path;
}

void BM_ImportHugeCircles(benchmark::State& state)
{
    const QString path = hugeCirclesPath();
    const std::string nativePath = QFile::encodeName(path).toStdString();
    BenchTiming::timeAgainst(
        state, kHugeCirclesGoal,
        [&] {
            // The first line's end is the one lamp.
            if (imported(path, state) != std::vector<std::vector<QPoint>>{{QPoint(1, 0)}})
                state.SkipWithError("lamps differ");
        },
        [&] { readByDxflibAlone(nativePath, state); }, BenchTiming::threadCpuTiming());
}

BENCHMARK(BM_SaveProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_OpenProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_ImportDxf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_ImportHugeCircles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);

} // namespace
