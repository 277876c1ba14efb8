#pragma once

#include "DrawingObjects.h"
#include "Surface.h"

#include <cstdint>
#include <memory>

// An off-screen picture with its own drawing surface, as the output and test windows keep
// for their back buffers: the owner sets m_nWidth and m_nHeight and (re)creates the
// picture with CUnaidedObject::CreateUniteBmp. The surface is also a bitmap object of the
// platform's tables (bitmap()), so it can go wherever bitmap handles go. The record owns
// both and deletes them once. Its pixels are 32 bits each (0xAARRGGBB in memory order
// B, G, R, A), rows top first, 4 x width bytes apart. One thread at a time; not copyable.
class CUnityBmp
{
public:
    CUnityBmp();
    virtual ~CUnityBmp();

    CUnityBmp(const CUnityBmp&) = delete;
    CUnityBmp& operator=(const CUnityBmp&) = delete;

    // The picture to draw on; null before it was created.
    Surface* surface() const { return m_surface.get(); }
    HBITMAP bitmap() const { return m_hBitmap; }
    // The first byte of the top row; null before the picture was created.
    std::uint8_t* bits();
    int bytesPerLine() const;

    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    friend class CUnaidedObject;
    // Replaces the picture (null: deletes it).
    void adopt(std::shared_ptr<Surface> surface);

    std::shared_ptr<Surface> m_surface;
    HBITMAP m_hBitmap = kNoHandle;
};
