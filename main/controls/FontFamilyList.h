#pragma once

#include "LogFont.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A font family as the font list keeps it: the font record it stands for and its type bits
// (kTrueType for a scalable outline font).
struct FontStruct
{
    static constexpr std::uint32_t kTrueType = 4;

    LogFont logFont;
    std::uint32_t fontType = 0;
};

// Choosing the names of the font list. Pure functions; fontStructFor needs a QGuiApplication.
namespace FontFamilyList {

// The names of `reported` to add to a list that already holds `listed`, in their order:
// vertical variants (names beginning with "@") are left out, and so is a name already listed
// or reported before. Names are compared whole, ignoring case, so a family is never hidden by
// a longer one that begins with its name.
QStringList namesToAdd(const QStringList& reported, const QStringList& listed);

// The record of an installed family: its name, the default character set and weight, and the
// TrueType bit when it scales smoothly.
FontStruct fontStructFor(const QString& family);

} // namespace FontFamilyList
