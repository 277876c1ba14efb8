#include "MediaAcceptance.h"

#include "DXGraph.h"
#include "ProgramData.h"

#include <QFileInfo>
#include <QImageReader>

namespace MediaAcceptance {

std::optional<int> classify(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    switch (CProgramData::FileTypeOfPath(path)) {
    case FileTypeEffect:
        return FileTypeEffect;
    case FileTypePicture:
        if (QImageReader(path).canRead())
            return FileTypePicture;
        return std::nullopt;
    default:
        break;
    }
    // A picture under another name plays as a picture, never as a one-frame video that the
    // video window would not show.
    QImageReader content(path);
    content.setDecideFormatFromContent(true);
    if (content.canRead())
        return FileTypePicture;
    CDXGraph graph;
    const bool playable = graph.Create() && graph.RenderFile(path);
    graph.Release();
    if (playable)
        return FileTypeOther;
    return std::nullopt;
}

} // namespace MediaAcceptance
