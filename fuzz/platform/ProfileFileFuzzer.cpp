// Feeds arbitrary bytes to the profile reader (setting.ini and the language files), looks
// keys up, sets one and checks that what is saved reads back with the value set.
#include "ProfileFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ProfileFile profile = ProfileFile::fromBytes(bytes);
    profile.value(QStringLiteral("String"), QStringLiteral("IS_TITLE"), QStringLiteral("Not found"));
    profile.value(QStringLiteral("Setting"), QStringLiteral("Language"));

    // A value with a character no code page holds, in a section of its own.
    const QString value = QStringLiteral("\u2713 \u4E2D");
    profile.setValue(QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey"), value);
    const ProfileFile saved = ProfileFile::fromBytes(profile.toBytes());
    if (saved.value(QStringLiteral("FuzzSection"), QStringLiteral("FuzzKey")) != value)
        __builtin_trap();
    return 0;
}
