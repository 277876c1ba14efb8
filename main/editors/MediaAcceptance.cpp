#include "MediaAcceptance.h"

#include "DXGraph.h"
#include "EffectFileFields.h"
#include "PictureFile.h"
#include "ProgramData.h"
#include "RegularFile.h"

namespace MediaAcceptance {

std::optional<int> classify(const QString& path)
{
    // Every look at the file opens it without blocking and only as a regular file: a FIFO
    // or a device in a medium's place is refused, never waited for.
    const int named = CProgramData::FileTypeOfPath(path);
    if (named == FileTypeEffect) {
        if (RegularFile::check(path, kMaxEffectFileBytes).ok())
            return FileTypeEffect;
        return std::nullopt;
    }
    // A picture is measured, not decoded: one the player would refuse (more pixels than an
    // output needs) is refused here. A picture under another name plays as a picture, never
    // as a one-frame video that the video window would not show.
    const PictureFile::Plan picture = PictureFile::measure(path);
    if (picture.decodes())
        return FileTypePicture;
    if (picture.verdict != PictureFile::Verdict::NotPicture || named == FileTypePicture)
        return std::nullopt;
    CDXGraph graph;
    const bool playable = graph.Create() && graph.RenderFile(path);
    graph.Release();
    if (playable)
        return FileTypeOther;
    return std::nullopt;
}

} // namespace MediaAcceptance
