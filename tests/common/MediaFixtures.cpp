/*
 * Builds short media files for tests by writing a GStreamer pipeline as text and running it to its
 * end. writeClip, writeSound and writePicture each fill in a launch string and pass it to
 * runToEnd, which parses it, plays it and waits for end-of-stream or an error; writeCorrupt writes
 * bytes directly with QFile. sharedFolder makes the fixed set of shared files on its first call,
 * in a temporary folder held in function statics, and sharedFile joins a name onto that folder.
 */
#include "MediaFixtures.h"

#include "GstSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <cstdio>

namespace MediaFixtures {

namespace {

// True only when the pipeline reached end-of-stream; a parse failure, an error message, or 120
// seconds without either gives false with a line on stderr.
bool runToEnd(const QString& description)
{
    if (!GstSupport::ensureInitialised())
        return false;
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    // gst_parse_launch can return a pipeline and still set an error, so both are checked, and both
    // are freed before returning.
    if (!pipeline || error) {
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(description), error ? error->message : "?");
        g_clear_error(&error);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits only for end-of-stream or error messages; a null message means the timeout passed.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!ok)
        std::fprintf(stderr, "writing failed: %s\n", qPrintable(description));
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // The pipeline is stopped by setting the NULL state before the last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

} // namespace

bool writeClip(const QString& path, const Clip& clip)
{
    const bool vp8 = clip.codec == Codec::Vp8;
    // Each arg call fills the lowest-numbered placeholder still left, so the eight calls map in
    // order to %1 through %8 wherever each sits in the text; the pattern, first in the text, is %8
    // and so the last argument.
    QString description =
        QStringLiteral(
            "videotestsrc pattern=%8 num-buffers=%1 ! video/x-raw,width=%2,height=%3,framerate=%4/1 "
            "! videoconvert ! %5 ! %6 name=mux ! filesink location=\"%7\"")
            .arg(clip.frames)
            .arg(clip.width)
            .arg(clip.height)
            .arg(clip.framesPerSecond)
            .arg(vp8 ? QStringLiteral("vp8enc deadline=1 cpu-used=8 keyframe-max-dist=5")
                     : QStringLiteral("theoraenc keyframe-force=5"))
            .arg(vp8 ? QStringLiteral("webmmux") : QStringLiteral("oggmux"))
            .arg(path)
            .arg(QString::fromLatin1(clip.pattern));
    if (clip.withSound) {
        const int sampleRate = 44100;
        const int samplesPerBuffer = 1024;
        // Sound lasts as long as the picture: 30 frames at 30 fps gives 30*44100/(30*1024) = 43
        // buffers after integer division, 44032 samples, just under one second.
        const int buffers = clip.frames * sampleRate / (clip.framesPerSecond * samplesPerBuffer);
        // The sound is a second chain in the same launch string, joined to the muxer through its
        // name "mux".
        description += QStringLiteral(" audiotestsrc num-buffers=%1 samplesperbuffer=%2 "
                                      "! audio/x-raw,rate=%3,channels=2 ! audioconvert ! vorbisenc ! mux.")
                           .arg(buffers)
                           .arg(samplesPerBuffer)
                           .arg(sampleRate);
    }
    return runToEnd(description);
}

bool writeSound(const QString& path)
{
    // 20 buffers of 1024 samples at 44100 Hz are 20480 samples, about 0.46 seconds.
    return runToEnd(
        QStringLiteral("audiotestsrc num-buffers=20 samplesperbuffer=1024 ! audio/x-raw,rate=44100 "
                       "! audioconvert ! vorbisenc ! oggmux ! filesink location=\"%1\"")
            .arg(path));
}

bool writePicture(const QString& path, int width, int height)
{
    return runToEnd(
        QStringLiteral("videotestsrc num-buffers=1 ! video/x-raw,width=%1,height=%2 ! videoconvert "
                       "! pngenc ! filesink location=\"%3\"")
            .arg(width)
            .arg(height)
            .arg(path));
}

// Writes 4096 bytes computed from their index, with no media header; true only when the file
// opened and every byte was written.
bool writeCorrupt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.append(char((i * 7919 + 13) % 251));
    return file.write(bytes) == bytes.size();
}

QString sharedFile(const char* name)
{
    return QDir(sharedFolder()).filePath(QString::fromLatin1(name));
}

QString sharedFolder()
{
    // Function statics are initialised once per program; the folder and its files are removed when
    // the QTemporaryDir is destroyed at program exit.
    static QTemporaryDir folder;
    // The lambda runs once; the && chain stops at the first file that fails, and ready then stays
    // false, so later calls do not try again.
    static const bool ready = [] {
        qputenv("LED_AUDIO_SINK", "fakesink");
        const QDir dir(folder.path());
        auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
        // Brace lists follow Clip's field order (codec, withSound, width, height, framesPerSecond,
        // frames) with the default pattern: vp8.webm is 60 frames at 30 fps, two seconds, and
        // movie.SWF only 5 frames.
        return folder.isValid() && writeClip(path("vp8-sound.webm"), {Codec::Vp8, true, 64, 48, 30, 30}) &&
               writeClip(path("vp8.webm"), {Codec::Vp8, false, 64, 48, 30, 60}) &&
               writeClip(path("theora-sound.ogg"), {Codec::Theora, true, 64, 48, 30, 30}) &&
               writeClip(path("theora.ogg"), {Codec::Theora, false, 64, 48, 30, 30}) &&
               writePicture(path("still.png"), 40, 30) && writeCorrupt(path("broken.webm")) &&
               writeClip(path("movie.SWF"), {Codec::Vp8, false, 64, 48, 30, 5});
    }();
    // An empty string tells the caller the files could not all be made.
    return ready ? folder.path() : QString();
}

} // namespace MediaFixtures
