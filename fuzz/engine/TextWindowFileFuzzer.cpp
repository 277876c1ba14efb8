#include "DrawingObjects.h"
#include "ItemAttribute.h"
#include "ProgramRecords.h"
#include "TextCodec.h"
#include "WindowAttribute.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The record gets a font, and fonts need a GUI application; no screen is used. It lives
    // to the end of the process: Qt's font cache outlives a destroyed application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static const auto* application = new QGuiApplication(*argc, *argv);
    (void)application;
    return 0;
}

// Any bytes as a text window's file: the window shows one line of it, no longer than the
// reader takes, and the record gets that line cut to its field, always terminated.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QString path = folder.filePath(QStringLiteral("text.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            __builtin_trap();
    }

    const QString text = itemText(true, QString(), path);
    if (text.contains(QLatin1Char('\n')) || text.size() >= 4096)
        __builtin_trap();

    PLAYWINDOWINFO window{};
    PLAYITEMINFO item{};
    item.nKind = KindSingleText;
    item.bTextFromFile = 1;
    item.strTextFile = path;
    WINDOWATTRIBUTE record{};
    const ItemPlan plan = fillItemAttribute(record, window, item, item);
    for (const std::uint32_t object : plan.madeObjects)
        DrawingObjects::deleteObject(object);
    const char16_t* field = record.effectBlock.szText;
    const QString shown = TextCodec::fromFixed(field, kPlayTextLength);
    if (plan.player != ItemPlan::Player::Text || field[kPlayTextLength - 1] != 0 ||
        text.left(shown.size()) != shown)
        __builtin_trap();
    return 0;
}
