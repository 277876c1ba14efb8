// Feeds arbitrary bytes to the card tool's reader of task list files (.SD).
#include "TaskListFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const TaskListFile::ReadResult result = TaskListFile::decode(bytes);
    // A task takes at least four empty strings and two date-times: 4 + 2 * 12 bytes.
    if (result.rows.size() > static_cast<std::size_t>(size) / 28 + 1)
        __builtin_trap();
    return 0;
}
