#include "RtfReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Any byte string is read without a crash: a refused one gives no text, a read one gives
// no more text than it has bytes (every character of the text takes at least one byte of
// the file) and no empty run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::vector<RtfParagraph> paragraphs;
    const RtfReadResult result = RtfReader::parse(bytes, paragraphs);
    if (!result.usable()) {
        if (!paragraphs.empty() || result.detail.isEmpty())
            __builtin_trap();
        return 0;
    }
    std::size_t characters = 0;
    for (const RtfParagraph& paragraph : paragraphs)
        for (const RtfRun& run : paragraph.runs) {
            if (run.text.isEmpty())
                __builtin_trap();
            characters += std::size_t(run.text.size());
        }
    if (characters > size || paragraphs.empty())
        __builtin_trap();
    return 0;
}
