#pragma once

#include <QString>

// Short media files made with GStreamer for tests and benchmarks.
namespace MediaFixtures {

enum class Codec
{
    Vp8,    // in WebM, with Vorbis sound when asked
    Theora, // in Ogg, with Vorbis sound when asked
};

struct Clip
{
    Codec codec = Codec::Vp8;
    bool withSound = false;
    int width = 64;
    int height = 48;
    int framesPerSecond = 30;
    int frames = 30;
};

// Writes the clip to `path`; false (with the reason on stderr) when it could not.
bool writeClip(const QString& path, const Clip& clip);
// A still picture (PNG) of the given size.
bool writePicture(const QString& path, int width, int height);
// Bytes that no demuxer takes for media.
bool writeCorrupt(const QString& path);

} // namespace MediaFixtures
