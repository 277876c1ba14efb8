#pragma once

#include <cstdint>

// 32-bit handle values for windows, bitmaps, fonts and the other objects that records
// and messages refer to. 0 is never a valid handle. The kind of object sits in the top
// bits, so a handle given to the wrong table is refused; values of one kind are issued
// from one counter and come round again only after 2^28 issues.
// All functions may be called from any thread.
using Handle = std::uint32_t;

enum class HandleKind : std::uint32_t
{
    Window = 1,
    Bitmap = 2,
    Font = 3,
    Pen = 4,
    Brush = 5,
    Region = 6,
    Other = 7, // top bit stays clear: handles survive a trip through an int32 field
};

constexpr Handle kNoHandle = 0;
constexpr unsigned kHandleKindShift = 28;
constexpr Handle kHandleSerialMask = (Handle(1) << kHandleKindShift) - 1;

// The kind a handle value claims; says nothing about whether the handle is live.
constexpr HandleKind handleKind(Handle handle)
{
    return static_cast<HandleKind>(handle >> kHandleKindShift);
}

// A fresh value of `kind` (never 0). Tables call this; callers rarely need it.
Handle issueHandle(HandleKind kind);
