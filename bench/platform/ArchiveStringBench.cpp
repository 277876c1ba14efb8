#include "ArchiveReader.h"
#include "ArchiveWriter.h"

#include <benchmark/benchmark.h>

// Baseline: copying the same number of bytes, measured in the same run, so the
// string forms can be read as a ratio to a plain copy.
static void BM_CopyBaseline(benchmark::State& state)
{
    const QByteArray source(static_cast<int>(state.range(0)) * 2, 'a');
    for (auto _ : state) {
        QByteArray copy(source.constData(), source.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}

static void BM_WriteString(benchmark::State& state)
{
    const QString text(static_cast<int>(state.range(0)), QChar(0x8282));
    for (auto _ : state) {
        ArchiveWriter w;
        w.writeString(text);
        benchmark::DoNotOptimize(w.data().constData());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

static void BM_ReadString(benchmark::State& state)
{
    ArchiveWriter w;
    const QString text(static_cast<int>(state.range(0)), QChar(0x8282));
    w.writeString(text);
    for (auto _ : state) {
        ArchiveReader r(w.data());
        benchmark::DoNotOptimize(r.readString());
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

BENCHMARK(BM_CopyBaseline)->Arg(16)->Arg(300)->Arg(70000);
BENCHMARK(BM_WriteString)->Arg(16)->Arg(300)->Arg(70000);
BENCHMARK(BM_ReadString)->Arg(16)->Arg(300)->Arg(70000);
