#include "AreaConfig.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounded little-endian cursor over the file's bytes. Every read reports whether the
// bytes were there, so a truncated file stops the parse instead of reading past it.
class ByteCursor
{
public:
    ByteCursor(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t left() const { return m_size - m_pos; }

    bool u8(std::uint8_t& out)
    {
        if (left() < 1)
            return false;
        out = m_data[m_pos++];
        return true;
    }

    bool u16(std::uint16_t& out)
    {
        if (left() < 2)
            return false;
        out = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }

    bool u32(std::uint32_t& out)
    {
        if (left() < 4)
            return false;
        out = static_cast<std::uint32_t>(m_data[m_pos]) |
              (static_cast<std::uint32_t>(m_data[m_pos + 1]) << 8) |
              (static_cast<std::uint32_t>(m_data[m_pos + 2]) << 16) |
              (static_cast<std::uint32_t>(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return true;
    }

    bool i32(std::int32_t& out)
    {
        std::uint32_t raw = 0;
        if (!u32(raw))
            return false;
        out = static_cast<std::int32_t>(raw);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The archive's UTF-16 string: 0xFF, marker 0xFFFE, then the length in one of three
// forms (byte; 0xFF + 16 bits; 0xFF 0xFFFF + 32 bits), then the UTF-16LE code units.
bool readUtf16String(ByteCursor& in, std::u16string& out, std::string& error)
{
    std::uint8_t tag = 0;
    std::uint16_t marker = 0;
    if (!in.u8(tag) || !in.u16(marker)) {
        error = "page name is cut short";
        return false;
    }
    if (tag != 0xFF || marker != 0xFFFE) {
        error = "page name is not a UTF-16 archive string";
        return false;
    }

    std::uint8_t shortLength = 0;
    if (!in.u8(shortLength)) {
        error = "page name length is cut short";
        return false;
    }
    std::uint32_t length = shortLength;
    if (shortLength == 0xFF) {
        std::uint16_t mid = 0;
        if (!in.u16(mid)) {
            error = "page name length is cut short";
            return false;
        }
        length = mid;
        if (mid == 0xFFFE) {
            error = "page name has a bad length form";
            return false;
        }
        if (mid == 0xFFFF) {
            if (!in.u32(length)) {
                error = "page name length is cut short";
                return false;
            }
            if (length == 0xFFFFFFFFu) {
                error = "page name has a bad length form";
                return false;
            }
        }
    }

    if (length > in.left() / 2) {
        error = "page name runs past the end of the file";
        return false;
    }
    out.clear();
    out.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint16_t unit = 0;
        in.u16(unit);
        out.push_back(static_cast<char16_t>(unit));
    }
    return true;
}

AreaReadResult refuse(std::string reason)
{
    AreaReadResult result;
    result.error = std::move(reason);
    return result;
}

} // namespace

AreaReadResult parseAreaConfig(const std::uint8_t* data, std::size_t size)
{
    ByteCursor in(data, size);
    AreaReadResult result;
    AreaRect& screen = result.config.screen;
    std::int32_t count = 0;
    if (!in.i32(screen.left) || !in.i32(screen.top) || !in.i32(screen.right) || !in.i32(screen.bottom) ||
        !in.i32(count))
        return refuse("the header is cut short");
    if (count < 0)
        return refuse("negative page count " + std::to_string(count));

    // An entry is at least an empty string (4 bytes) and four ints; checking the count
    // against that keeps a bad count from reserving memory the file cannot fill.
    constexpr std::size_t kMinEntryBytes = 4 + 16;
    if (static_cast<std::size_t>(count) > in.left() / kMinEntryBytes)
        return refuse("page count " + std::to_string(count) + " exceeds the file");

    result.config.pages.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        AreaPage page;
        std::string error;
        if (!readUtf16String(in, page.name, error))
            return refuse("page " + std::to_string(i) + ": " + error);
        if (!in.i32(page.left) || !in.i32(page.top) || !in.i32(page.width) || !in.i32(page.height))
            return refuse("page " + std::to_string(i) + ": rectangle is cut short");
        result.config.pages.push_back(std::move(page));
    }
    result.ok = true;
    return result;
}

AreaReadResult readAreaConfigFile(const std::string& path)
{
    // Opened without blocking and checked before anything is read: a FIFO's open would wait
    // for a writer, and a device would be read without end.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return refuse("cannot open " + path + ": " + std::strerror(errno));
    struct stat info
    {
    };
    if (::fstat(file.get(), &info) != 0)
        return refuse("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return refuse(path + " is not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxAreaConfigBytes)
        return refuse(path + " is larger than " + std::to_string(kMaxAreaConfigBytes) + " bytes");

    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse("cannot read " + path + ": " + std::strerror(errno));
        if (got == 0)
            break;
        // A file that grows while it is read is refused like one that was too large.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxAreaConfigBytes)
            return refuse(path + " is larger than " + std::to_string(kMaxAreaConfigBytes) + " bytes");
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return parseAreaConfig(bytes.data(), bytes.size());
}
