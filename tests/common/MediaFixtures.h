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
    const char* pattern = "ball"; // the test source's picture
};

// Writes the clip to `path`; false (with the reason on stderr) when it could not.
bool writeClip(const QString& path, const Clip& clip);
// Sound without a picture (Vorbis in Ogg, half a second).
bool writeSound(const QString& path);
// A still picture (PNG) of the given size.
bool writePicture(const QString& path, int width, int height);
// Bytes that no demuxer takes for media.
bool writeCorrupt(const QString& path);

// The media files of the tests, made once per test program in a temporary folder that
// goes with the program: "vp8-sound.webm" (1 s, VP8 with Vorbis), "vp8.webm" (2 s, key
// frames at most a sixth of a second apart), "theora-sound.ogg" and "theora.ogg" (1 s),
// "still.png" (40 x 30), "broken.webm" (no media) and "movie.SWF" (a Flash name).
// Sound goes to a sink without a sound card. Empty when the files could not be made.
QString sharedFolder();
// The path of one of those files.
QString sharedFile(const char* name);

} // namespace MediaFixtures
