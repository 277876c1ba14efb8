// The main of the benchmark programs: the Qt application of the kind the program needs
// (LED_BENCH_MAIN_CORE, _GUI or _WIDGETS; the last two offscreen unless the environment
// names a platform), then the benchmarks through runBenchmarks(), whose status it returns.
#include "BenchmarkRunner.h"

#if defined(LED_BENCH_MAIN_WIDGETS)
#include <QApplication>
using Application = QApplication;
#elif defined(LED_BENCH_MAIN_GUI)
#include <QGuiApplication>
using Application = QGuiApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

int main(int argc, char** argv)
{
#if defined(LED_BENCH_MAIN_WIDGETS) || defined(LED_BENCH_MAIN_GUI)
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    Application app(argc, argv);
    return runBenchmarks(argc, argv);
}
