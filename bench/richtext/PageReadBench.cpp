// Large rich-text pages at growing sizes, in a few shapes: the RTF reader's paragraphs, the
// page put into a document (a bare one, and one laid out as the editor's is), and the picture
// a window plays. Reading grows with the page ("bytes_per_second" about the same from size to
// size); the picture takes about as long however far the page runs beyond its window.
#include "RichTextPageRenderer.h"
#include "RtfReader.h"
#include "Surface.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

enum Shape
{
    kParagraphs,     // short paragraphs of plain text
    kOneParagraph,   // one paragraph, no mark between its lines
    kFormattedRuns,  // a change of format every few words
    kEncodedText,    // Chinese text in \'hh bytes of GBK
    kUnicodeEscapes, // Chinese text in \uN escapes
};

QByteArray page(Shape shape, int bytes)
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\r\n";
    rtf.reserve(bytes + 256);
    for (int line = 0; rtf.size() < bytes; ++line) {
        switch (shape) {
        case kParagraphs:
            rtf += "\\pard The notices of the day, line " + QByteArray::number(line) + ".\\par\r\n";
            break;
        case kOneParagraph:
            rtf += "The notices of the day, line " + QByteArray::number(line) + ". ";
            break;
        case kFormattedRuns:
            rtf += "{\\f1\\fs28\\b bold " + QByteArray::number(line) + "}{\\cf1\\i red} plain ";
            break;
        case kEncodedText:
            rtf += "\\'d6\\'d0\\'ce\\'c4\\'d7\\'d6 ";
            break;
        case kUnicodeEscapes:
            rtf += "\\u20013?\\u25991?\\u23383? ";
            break;
        }
    }
    rtf += "}";
    return rtf;
}

void parsePage(benchmark::State& state)
{
    const QByteArray rtf = page(Shape(state.range(0)), int(state.range(1)) << 10);
    for (auto _ : state) {
        std::vector<RtfParagraph> paragraphs;
        if (!RtfReader::parse(rtf, paragraphs).usable())
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(paragraphs.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

void readPage(benchmark::State& state)
{
    const QByteArray rtf = page(Shape(state.range(0)), int(state.range(1)) << 10);
    for (auto _ : state) {
        QTextDocument document;
        if (!RtfReader::read(rtf, document).usable())
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

// As the editor's document: laid out at a window's width from the start.
void readLaidOutPage(benchmark::State& state)
{
    const QByteArray rtf = page(Shape(state.range(0)), int(state.range(1)) << 10);
    for (auto _ : state) {
        QTextDocument document;
        document.setTextWidth(1280);
        document.documentLayout();
        if (!RtfReader::read(rtf, document).usable())
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

// The picture of a page read: what a window plays, made again after every change in the
// editor.
void renderPage(benchmark::State& state)
{
    QTextDocument document;
    if (!RtfReader::read(page(Shape(state.range(0)), int(state.range(1)) << 10), document).usable())
        state.SkipWithError("refused");
    for (auto _ : state) {
        const auto picture = RichTextPageRenderer::render(document, QSize(1280, 720), 0x000000);
        benchmark::DoNotOptimize(picture.get());
    }
}

void shapesAndSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int shape : {kParagraphs, kOneParagraph, kFormattedRuns, kEncodedText, kUnicodeEscapes})
        for (const int kibibytes : {64, 256, 1024, 4096, 16384})
            benchmark->Args({shape, kibibytes});
    benchmark->ArgNames({"shape", "KiB"})->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

BENCHMARK(parsePage)->Apply(shapesAndSizes);
BENCHMARK(readPage)->Apply(shapesAndSizes);
BENCHMARK(readLaidOutPage)->Apply(shapesAndSizes);
BENCHMARK(renderPage)->Apply(shapesAndSizes);
