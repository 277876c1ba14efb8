#pragma once

#include "LogFont.h"

#include <QFont>
#include <QSize>
#include <QString>

// A font made from a LogFont: the installed face chosen through FontFaceTable and the
// size, weight and style the record asks for. Immutable after construction, so one Font
// may be shared by several threads (a QGuiApplication must exist).
class Font
{
public:
    explicit Font(const LogFont& logFont);

    const LogFont& logFont() const { return m_logFont; }
    const QFont& qfont() const { return m_font; }

    // Width of the text's advance and the cell height (ascent + descent), in pixels.
    QSize textExtent(const QString& text) const;
    int ascent() const { return m_ascent; }
    int cellHeight() const { return m_cellHeight; }

private:
    LogFont m_logFont;
    QFont m_font;
    int m_ascent = 0;
    int m_cellHeight = 0;
};
