/*
 * Turns the face names that records carry into installed font families. Each known face is tagged
 * with a kind, and each kind has candidate families, best first. A set of installed families,
 * built once, filters those candidates. familiesFor tries a known face, then an installed face of
 * that exact name, then a fallback chosen by character set, and finally adds the Chinese families.
 * prepare builds the set and warms the font machinery early, and systemLogFont describes the fixed
 * system fonts.
 */
#include "FontFaceTable.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QSet>
#include <QThread>

#include <atomic>

#include <iterator>

namespace {

enum class Kind
{
    Chinese,
    Sans,
    Serif,
    Mono,
};

struct FaceEntry
{
    const char* face; // as the records name it (UTF-8 here)
    Kind kind;
};

// Face names that the records and dialogs of the programs use or offer.
const FaceEntry kFaces[] = {
    {"宋体", Kind::Chinese},
    {"新宋体", Kind::Chinese},
    {"SimSun", Kind::Chinese},
    {"NSimSun", Kind::Chinese},
    {"黑体", Kind::Chinese},
    {"SimHei", Kind::Chinese},
    {"楷体", Kind::Chinese},
    {"楷体_GB2312", Kind::Chinese},
    {"KaiTi", Kind::Chinese},
    {"仿宋", Kind::Chinese},
    {"仿宋_GB2312", Kind::Chinese},
    {"FangSong", Kind::Chinese},
    {"微软雅黑", Kind::Chinese},
    {"Microsoft YaHei", Kind::Chinese},
    {"Microsoft YaHei UI", Kind::Chinese},
    {"System", Kind::Chinese},
    {"MS Shell Dlg", Kind::Sans},
    {"MS Shell Dlg 2", Kind::Sans},
    {"MS Sans Serif", Kind::Sans},
    {"Microsoft Sans Serif", Kind::Sans},
    {"Tahoma", Kind::Sans},
    {"Arial", Kind::Sans},
    {"Verdana", Kind::Sans},
    {"Segoe UI", Kind::Sans},
    {"Times", Kind::Serif},
    {"Times New Roman", Kind::Serif},
    {"MS Serif", Kind::Serif},
    {"Courier", Kind::Mono},
    {"Courier New", Kind::Mono},
    {"Fixedsys", Kind::Mono},
    {"Terminal", Kind::Mono},
};

// Installed families per kind, best first: the project installs fonts-wqy-microhei; the
// others are what the usual alternatives name themselves.
QStringList candidates(Kind kind)
{
    switch (kind) {
    case Kind::Chinese:
        return {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC", "AR PL UMing CN"};
    case Kind::Sans:
        return {"DejaVu Sans", "Liberation Sans", "Noto Sans"};
    case Kind::Serif:
        return {"DejaVu Serif", "Liberation Serif", "Noto Serif"};
    case Kind::Mono:
        return {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"};
    }
    return {};
}

// Written by installedFamilies' initialiser and read by tableThread; it is atomic because
// tableThread may be called on any thread.
std::atomic<const QThread*> g_tableThread{nullptr};

const QSet<QString>& installedFamilies()
{
    // The language runs a function-local static's initialiser on exactly one thread, and other
    // callers block until it finishes, so the database is queried once.
    static const QSet<QString> families = [] {
        g_tableThread = QThread::currentThread();
        const QStringList list = QFontDatabase().families();
        return QSet<QString>(list.begin(), list.end());
    }();
    return families;
}

void appendInstalled(QStringList& out, Kind kind)
{
    // Candidate order is kept, so results stay best first. The contains check skips repeats, as
    // when a Chinese face's families are appended again at the end of familiesFor.
    for (const QString& family : candidates(kind)) {
        if (installedFamilies().contains(family) && !out.contains(family))
            out.append(family);
    }
}

} // namespace

namespace FontFaceTable {

void prepare()
{
    // The static makes the warm-up run once, on the first caller's thread.
    static const bool prepared = [] {
        installedFamilies();
        // Matching a family and its fallbacks for Latin and Chinese text runs fontconfig's
        // own first set-up here, not in the first worker that draws text.
        for (Kind kind : {Kind::Chinese, Kind::Sans, Kind::Serif, Kind::Mono}) {
            QStringList families;
            appendInstalled(families, kind);
            for (const QString& family : families) {
                QFont font(family);
                font.setPixelSize(12);
                QFontMetrics(font).horizontalAdvance(QStringLiteral("Aa\u4E2D\u6587"));
            }
        }
        return true;
    }();
    (void)prepared;
}

const QThread* tableThread()
{
    return g_tableThread;
}

QStringList familiesFor(const QString& face, int charSet)
{
    QStringList out;
    bool known = false;
    // Matching ignores case and stops at the first hit. A known face yields only installed
    // families of its kind, never its own name: "Arial" yields DejaVu Sans and the others if they
    // are installed.
    for (const FaceEntry& entry : kFaces) {
        if (face.compare(QString::fromUtf8(entry.face), Qt::CaseInsensitive) == 0) {
            appendInstalled(out, entry.kind);
            known = true;
            break;
        }
    }
    // An unknown face is used as given only when an installed family has exactly that name,
    // because the set lookup is case-sensitive.
    if (!known && !face.isEmpty() && installedFamilies().contains(face))
        out.append(face);
    // The character set picks the fallback kind only when nothing matched: GB2312 gives Chinese
    // families and any other set gives sans families.
    if (out.isEmpty())
        appendInstalled(out, charSet == LogFont::kGb2312CharSet ? Kind::Chinese : Kind::Sans);
    appendInstalled(out, Kind::Chinese); // Chinese text always finds its glyphs
    return out;
}

LogFont systemLogFont(SystemFont which)
{
    LogFont font;
    font.lfCharSet = LogFont::kGb2312CharSet;
    font.lfWeight = 400;
    // No case is listed for other values, so they return a record with only the character set and
    // weight 400 set. A negative height gives the character height and a positive one the whole
    // cell.
    switch (which) {
    case SystemFont::IconTitle:
    case SystemFont::Message:
    case SystemFont::DefaultGui:
        font.lfHeight = -12;
        font.setFace(QStringLiteral("宋体"));
        break;
    case SystemFont::System:
        font.lfHeight = 16;
        font.lfWeight = 700;
        font.setFace(QStringLiteral("System"));
        break;
    }
    return font;
}

} // namespace FontFaceTable
