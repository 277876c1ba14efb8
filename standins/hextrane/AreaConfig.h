#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The page rectangles that the main program writes to area.cfg for the sending library.
// Plain values; any thread may use them.
struct AreaRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct AreaPage
{
    std::u16string name;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct AreaConfig
{
    AreaRect screen; // the LED screen rectangle in desktop coordinates
    std::vector<AreaPage> pages;
};

struct AreaReadResult
{
    bool ok = false;
    std::string error; // why the file was refused; empty when ok
    AreaConfig config; // meaningful only when ok
};

// Largest area.cfg accepted; a page entry takes at least 20 bytes, so this is far more
// than any real program writes.
constexpr std::size_t kMaxAreaConfigBytes = 16u * 1024u * 1024u;

// Parses the bytes of area.cfg. Every count and length is checked against the bytes left;
// a short or malformed file is refused with a reason, never read past its end.
// Bytes after the last page entry are ignored.
AreaReadResult parseAreaConfig(const std::uint8_t* data, std::size_t size);

// Reads and parses the file at `path`: only a regular file of at most kMaxAreaConfigBytes (a
// FIFO or a device in its place is refused at once, never waited for).
AreaReadResult readAreaConfigFile(const std::string& path);
