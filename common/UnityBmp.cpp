/*
 * Keeps a CUnityBmp's surface and its bitmap handle in step: adopt deletes any old handle before
 * registering the new surface, and the destructor's adopt(nullptr) deletes the last one.
 */
#include "UnityBmp.h"

CUnityBmp::CUnityBmp() = default;

CUnityBmp::~CUnityBmp()
{
    adopt(nullptr);
}

void CUnityBmp::adopt(std::shared_ptr<Surface> surface)
{
    if (m_hBitmap != kNoHandle)
        DrawingObjects::deleteObject(m_hBitmap);
    m_hBitmap = kNoHandle;
    m_surface = std::move(surface);
    if (m_surface)
        m_hBitmap = DrawingObjects::adoptBitmap(m_surface);
}

std::uint8_t* CUnityBmp::bits()
{
    return m_surface ? m_surface->image().bits() : nullptr;
}

int CUnityBmp::bytesPerLine() const
{
    return m_surface ? int(m_surface->image().bytesPerLine()) : 0;
}
