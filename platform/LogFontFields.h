#pragma once

// The order in which a stored font's members are read and written: alphabetical by their
// names, as every file of the system that holds a font stores them. `Record` is the font
// itself when reading and the const font when writing. The visitor has field(...) for
// std::int32_t and std::uint8_t and face(...) for the face name, which the file formats
// bound differently.
template <typename Visitor, typename Record> void visitFontFields(Visitor& v, Record& font)
{
    v.field(font.lfCharSet);
    v.field(font.lfClipPrecision);
    v.field(font.lfEscapement);
    v.face(font);
    v.field(font.lfHeight);
    v.field(font.lfItalic);
    v.field(font.lfOrientation);
    v.field(font.lfOutPrecision);
    v.field(font.lfPitchAndFamily);
    v.field(font.lfQuality);
    v.field(font.lfStrikeOut);
    v.field(font.lfUnderline);
    v.field(font.lfWeight);
    v.field(font.lfWidth);
}
