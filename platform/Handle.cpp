#include "Handle.h"

#include <array>
#include <atomic>

namespace {
constexpr std::size_t kKindCount = 8;
std::array<std::atomic<std::uint32_t>, kKindCount> g_serials{};
} // namespace

Handle issueHandle(HandleKind kind)
{
    const auto index = static_cast<std::uint32_t>(kind) & (kKindCount - 1);
    std::uint32_t serial = 0;
    // Serial 0 is skipped so that no handle of any kind equals a kind tag alone.
    while (serial == 0)
        serial = (g_serials[index].fetch_add(1, std::memory_order_relaxed) + 1) & kHandleSerialMask;
    return (index << kHandleKindShift) | serial;
}
