// Drawing the picture a text window plays: a rich-text page, and a table's picture as its
// editor draws it, each timed in one run against a plain QPainter drawing of the same
// content on a picture of the same size (the same texts in the same font, wrapped or in the
// same cells, over the same background): counter "x_qpainter", bounded next to each case.
// Both sides only compute, so both are timed in the thread's processor time. A case fails when
// its drawing did not happen: every page picture must show the page's text (pixels other than
// the background: each is looked at before the next page is drawn), and the table's picture
// its cells over most of the page.
#include "BenchPixels.h"
#include "BenchTiming.h"
#include "GridCore.h"
#include "RichTextPageRenderer.h"
#include "Surface.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr QSize kPage(1280, 720);

QString paragraph(int index)
{
    return QStringLiteral("Paragraph %1: the LED display shows the notices of the day, wrapped at the "
                          "window's width, with words in colour and in bold among plain ones.")
        .arg(index);
}

constexpr benchmark::IterationCount kIterations = 100;

// The page is laid out and drawn with its formats (bold, colour), the baseline draws the
// same words wrapped in one format. Measured 1.48 - 1.49; bound at twice that.
constexpr BenchTiming::Goal kPageGoal{"qpainter", 3.0};

void richTextPage(benchmark::State& state)
{
    QString html;
    QString plain;
    for (int i = 0; i < 16; ++i) {
        html += QStringLiteral("<p>%1 <b>bold</b> <span style=\"color:#ff0000\">red</span></p>")
                    .arg(paragraph(i));
        plain += paragraph(i) + QStringLiteral(" bold red\n");
    }
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Sans"), 14));
    document.setHtml(html);
    QImage baseline(kPage, QImage::Format_RGB32);
    // The last picture drawn, looked at untimed: how many showed text.
    std::shared_ptr<Surface> drawn;
    int pages = 0;
    int showingText = 0;
    const auto lookAtLastPage = [&] {
        if (!drawn)
            return;
        ++pages;
        showingText += BenchPixels::differingFrom(drawn->image(), drawn->rect(), 0x000000) > 0 ? 1 : 0;
        drawn.reset();
    };
    BenchTiming::Timing timing = BenchTiming::threadCpuTiming();
    timing.prepare = lookAtLastPage;
    BenchTiming::timeAgainst(
        state, kPageGoal,
        [&] {
            auto picture = RichTextPageRenderer::render(document, kPage, 0x000000);
            if (!picture)
                state.SkipWithError("no page picture");
            benchmark::DoNotOptimize(picture.get());
            drawn = std::move(picture);
        },
        [&] {
            baseline.fill(Qt::black);
            QPainter painter(&baseline);
            painter.setFont(QFont(QStringLiteral("Sans"), 14));
            painter.setPen(Qt::white);
            painter.drawText(QRect(QPoint(0, 0), kPage), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                             plain);
        },
        timing);
    lookAtLastPage();
    BenchTiming::checkCount(state, "pages drawn", pages, double(state.iterations()));
    BenchTiming::checkCount(state, "pages drawn that show their text", showingText,
                            double(state.iterations()));
}

constexpr int kRows = 20;
constexpr int kColumns = 8;
constexpr int kCellWidth = kPage.width() / kColumns;
constexpr int kCellHeight = kPage.height() / kRows;

QString cellText(int row, int column)
{
    return QStringLiteral("R%1 C%2 %3").arg(row).arg(column).arg(row * 37 + column * 11);
}

// The grid draws its cells, borders and texts as its editor shows them. Measured 0.91 - 0.92;
// bound at about twice that.
constexpr BenchTiming::Goal kTableGoal{"qpainter", 2.0};

void tablePicture(benchmark::State& state)
{
    GridCore grid(kRows, kColumns, 1, 1);
    grid.Viewport().SetClientSize(kPage);
    for (int r = 0; r < kRows; ++r) {
        grid.SetRowHeight(r, kCellHeight);
        for (int c = 0; c < kColumns; ++c)
            grid.SetItemText(r, c, cellText(r, c));
    }
    for (int c = 0; c < kColumns; ++c)
        grid.SetColumnWidth(c, kCellWidth);
    const QFont font = QFont(QStringLiteral("Sans"), 10);
    QImage picture(kPage, QImage::Format_RGB32);
    QImage baseline(kPage, QImage::Format_RGB32);
    BenchTiming::timeAgainst(
        state, kTableGoal,
        [&] {
            picture.fill(Qt::black);
            QPainter painter(&picture);
            grid.OnDraw(painter, picture.rect());
        },
        [&] {
            baseline.fill(Qt::black);
            QPainter painter(&baseline);
            painter.setFont(font);
            painter.setPen(Qt::white);
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c) {
                    const QRect cell(c * kCellWidth, r * kCellHeight, kCellWidth, kCellHeight);
                    painter.fillRect(cell.adjusted(0, 0, -1, -1), r == 0 || c == 0 ? Qt::gray : Qt::white);
                    painter.drawRect(cell.adjusted(0, 0, -1, -1));
                    painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                     cellText(r, c));
                }
        },
        BenchTiming::threadCpuTiming());
    // The cells' backgrounds cover the page, drawn each time over the black the picture starts
    // from: only their borders and texts may be black.
    const qint64 cellPixels = BenchPixels::differingFrom(picture, picture.rect(), 0x000000);
    state.counters["cell_pixels"] = double(cellPixels);
    BenchTiming::checkWork(state, cellPixels >= qint64(kPage.width()) * kPage.height() / 2,
                           "the table's picture does not show its cells");
}

} // namespace

BENCHMARK(richTextPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(tablePicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kIterations);
