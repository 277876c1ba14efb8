#pragma once

#include "Colour.h"
#include "Message.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// What several tests of the platform layer share.

// Long enough for any wait that is to be satisfied, even on a loaded machine; a fault shows
// as a wait that runs out.
constexpr Timeout kGenerous = std::chrono::seconds(30);

// Pure colours for drawing tests.
constexpr COLORREF kRed = makeColourRef(255, 0, 0);
constexpr COLORREF kGreen = makeColourRef(0, 255, 0);
constexpr COLORREF kBlue = makeColourRef(0, 0, 255);

// The content of one generation of a saved file: `bytes` bytes of "generation <g>" lines, each
// line telling which one it belongs to, so that a file mixing two or cut short shows.
inline QByteArray generationContent(int generation, int bytes)
{
    const QByteArray line = "generation " + QByteArray::number(generation) + '\n';
    QByteArray content = line.repeated(bytes / line.size() + 1);
    content.truncate(bytes);
    return content;
}

#ifdef CORE_HELPER
// The helper program the process tests start (CoreTestHelper.cpp).
inline const QString kHelper = QStringLiteral(CORE_HELPER);
#endif
