#include "MediaAcceptance.h"

#include "DXGraph.h"
#include "ProgramData.h"

#include <QFileInfo>
#include <QImageReader>

namespace MediaAcceptance {

bool canOpen(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    switch (CProgramData::FileTypeOfPath(path)) {
    case FileTypePicture:
        return QImageReader(path).canRead();
    case FileTypeEffect:
        return true;
    default: {
        CDXGraph graph;
        const bool playable = graph.Create() && graph.RenderFile(path);
        graph.Release();
        return playable;
    }
    }
}

} // namespace MediaAcceptance
