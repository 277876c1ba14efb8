// Saving and opening a project of 100,000 lamps (100 ports of 1000), against writing and
// parsing the same JSON document with JsonCpp alone, both through the same file writer, each
// pair alternating in one run (counter "x_baseline", target at most 2); and importing a
// drawing of 100,000 lamp circles on their wiring lines, against dxflib reading the same file
// into a handler that keeps nothing, whose ratio is printed at the end (target at most 3).
#include "AlternateLoops.h"
#include "AtomicFile.h"
#include "BenchMedian.h"
#include "DxfExport.h"
#include "DxfRead.h"
#include "ProjectFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kPorts = 100;
constexpr int kLampsPerPort = 1000;

QTemporaryDir* g_dir = nullptr;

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

// Saving: ours and JsonCpp's writing of the same document alternate in one run, both
// through the same file writer ("x_baseline", target at most 2).
void BM_SaveProject(benchmark::State& state)
{
    const ProjectFile::Project p = project();
    const QString ours = g_dir->filePath(QStringLiteral("ours.dotj"));
    const QString theirs = g_dir->filePath(QStringLiteral("jsoncpp.dotj"));
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "    ";
    alternateLoops(
        state, 1,
        [&] {
            if (!writeFileAtomically(ours, ProjectFile::write(p)))
                state.SkipWithError("write failed");
        },
        [&] {
            const std::string text = Json::writeString(builder, jsonOf(p));
            if (!writeFileAtomically(theirs, QByteArray::fromStdString(text)))
                state.SkipWithError("write failed");
        });
}

// Opening: ours and JsonCpp's parsing of the same file alternate in one run
// ("x_baseline", target at most 2).
void BM_OpenProject(benchmark::State& state)
{
    const QString path = g_dir->filePath(QStringLiteral("open.dotj"));
    writeFileAtomically(path, ProjectFile::write(project()));
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    alternateLoops(
        state, 1,
        [&] {
            const ProjectFile::ReadResult r = ProjectFile::read(readAll(path));
            if (!r.ok)
                state.SkipWithError("read failed");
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

QString drawingPath()
{
    const QString path = g_dir->filePath(QStringLiteral("layout.dxf"));
    if (!QFile::exists(path))
        writeFileAtomically(path, DxfExport::write(project().ports));
    return path;
}

void BM_ImportDxf(benchmark::State& state)
{
    const QString path = drawingPath();
    for (auto _ : state) {
        DxfRead dxf;
        if (!dxf.readFile(path))
            state.SkipWithError("read failed");
        int maxPort = 0;
        const DxfRead::Scheme scheme = dxf.classifyLabels(maxPort);
        dxf.collectLabels(scheme, maxPort);
        dxf.buildChains();
        if (dxf.portPoints().size() != kPorts || dxf.portPoints().back().size() != kLampsPerPort)
            state.SkipWithError("lamps lost");
    }
}

void BM_ImportDxfDxflib(benchmark::State& state)
{
    const std::string path = QFile::encodeName(drawingPath()).toStdString();
    for (auto _ : state) {
        DL_CreationAdapter nothing;
        DL_Dxf dxf;
        if (!dxf.in(path, &nothing))
            state.SkipWithError("read failed");
    }
}

BENCHMARK(BM_SaveProject)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDxf)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDxfDxflib)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const struct
    {
        const char* ours;
        const char* baseline;
        const char* what;
        double target;
    } pairs[] = {
        {"BM_ImportDxf", "BM_ImportDxfDxflib", "DXF import vs dxflib with an empty handler", 3},
    };
    for (const auto& p : pairs) {
        const double ours = reporter.medianOf(p.ours);
        const double baseline = reporter.medianOf(p.baseline);
        if (ours > 0 && baseline > 0)
            std::printf("%s, 100000 lamps: %.1f ms against %.1f ms, ratio %.2f (target: at most %.0f)\n",
                        p.what, ours * 1e3, baseline * 1e3, ours / baseline, p.target);
    }
    return 0;
}
