// The player's parts on pipelines of its own and attached ones: which parts a pipeline
// offers, direct links between pads, the bus as the event source, the video probe, the
// window state and the snapshot file.
#include "DXGraph.h"
#include "GoldenBytes.h"
#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// A pipeline described in GStreamer's launch syntax; the test owns one reference.
GstElementPtr launch(const char* description)
{
    // Any parse error is cleared and dropped; the result is checked only by its pointer, so a
    // failed description yields an empty pointer that the callers reject with ASSERT_TRUE.
    GError* error = nullptr;
    GstElement* element = gst_parse_launch(description, &error);
    g_clear_error(&error);
    return GstSupport::adopt(element);
}

// Returns a borrowed pointer to the bin's child of that name, valid only while the bin lives.
GstElement* child(GstElement* bin, const char* name)
{
    GstElement* found = gst_bin_get_by_name(GST_BIN(bin), name);
    gst_object_unref(found); // the bin keeps it
    return found;
}

class DXGraphInterfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test here reads files from the shared media folder, so an empty folder path stops
        // the test before any pipeline is built.
        ASSERT_FALSE(MediaFixtures::sharedFolder().isEmpty()) << "the test media could not be made";
    }
};

TEST_F(DXGraphInterfaces, AttachedPipelinesOfferWhatTheyHave)
{
    // Each row lists what Attach should report for a whole player, followed by what each group of
    // parts (state control, video, audio) should accept.
    const struct
    {
        const char* description;
        bool all;
        bool control;
        bool video;
        bool audio;
    } rows[] = {
        {"playbin", true, true, true, true},
        {"videotestsrc ! fakesink", false, true, false, false},
        {"playbin video-sink=fakesink", false, true, false, true}, // its own video sink stays
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.description);
        GstElementPtr pipeline = launch(row.description);
        ASSERT_TRUE(pipeline);
        CDXGraph graph;
        EXPECT_EQ(graph.Attach(pipeline.get()), row.all);
        EXPECT_EQ(graph.GetGraph(), pipeline.get());
        EXPECT_NE(graph.GetMediaEvent(), nullptr);
        EXPECT_EQ(graph.Stop(), row.control);
        EXPECT_EQ(graph.SetVideoVisible(true), row.video);
        EXPECT_EQ(graph.SetAudioVolume(-2000), row.audio);
        // A refused volume leaves the read-back at 0, the same value a graph without an audio part
        // reports.
        EXPECT_EQ(graph.GetAudioVolume(), row.audio ? -2000 : 0);
        EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(pipeline.get()), 2) << "the graph holds one reference";
        ASSERT_TRUE(graph.Attach(nullptr)) << "attaching nothing only releases";
        EXPECT_EQ(graph.GetGraph(), nullptr);
        EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(pipeline.get()), 1);
        EXPECT_EQ(graph.GetMediaEvent(), nullptr);
    }
}

TEST_F(DXGraphInterfaces, AnAttachedPlayerPlaysAFileToItsEndThroughItsOwnParts)
{
    GstElementPtr pipeline = launch("playbin audio-sink=fakesink");
    ASSERT_TRUE(pipeline);
    CDXGraph graph;
    ASSERT_TRUE(graph.Attach(pipeline.get()));
    std::mutex mutex;
    std::condition_variable arrived;
    QSize size;
    // The receiver runs on a streaming thread, so size is written under the mutex and the waiting
    // thread is woken.
    graph.SetFrameReceiver([&](const QImage& frame) {
        std::lock_guard<std::mutex> lock(mutex);
        size = frame.size();
        arrived.notify_all();
    });
    // The 20 by 10 display rectangle is the size frames are expected to reach the receiver at.
    ASSERT_TRUE(graph.SetDisplayWindow(Handle(1), QRect(0, 0, 20, 10)));
    ASSERT_TRUE(graph.RenderFile(MediaFixtures::sharedFile("theora.ogg")));
    ASSERT_TRUE(graph.Run());
    std::unique_lock<std::mutex> lock(mutex);
    // wait_for with a predicate returns false only if 30 seconds pass without a frame of exactly
    // 20 by 10.
    EXPECT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return size == QSize(20, 10); }));
    lock.unlock();
    // Release must drop every part the player added to the borrowed pipeline. The property read
    // back afterwards checks this.
    ASSERT_TRUE(graph.Release() == 0);
    GstElement* sink = nullptr;
    // If the property still held a sink, g_object_get would hand back a new reference. An empty
    // result means nothing needs freeing.
    g_object_get(pipeline.get(), "video-sink", &sink, nullptr);
    EXPECT_EQ(sink, nullptr) << "the video sink the player installed goes with it";
}

TEST_F(DXGraphInterfaces, ConnectsAndDisconnectsPadsOfItsOwnPipeline)
{
    // The source is not linked to the filter, since no "!" joins them. Its src pad therefore
    // starts free for ConnectFilters to link.
    GstElementPtr pipeline = launch("videotestsrc name=source  capsfilter name=filter ! fakesink");
    GstElementPtr stranger = launch("fakesink name=outside");
    ASSERT_TRUE(pipeline && stranger);
    // gst_element_get_static_pad returns owned references. All three pads are released at the end
    // of the test.
    GstPad* out = gst_element_get_static_pad(child(pipeline.get(), "source"), "src");
    GstPad* in = gst_element_get_static_pad(child(pipeline.get(), "filter"), "sink");
    GstPad* foreign = gst_element_get_static_pad(stranger.get(), "sink");

    CDXGraph graph;
    EXPECT_FALSE(graph.ConnectFilters(out, in)) << "no pipeline";
    ASSERT_FALSE(graph.Attach(pipeline.get())); // no video or sound: only some parts
    EXPECT_FALSE(graph.ConnectFilters(nullptr, in));
    EXPECT_FALSE(graph.ConnectFilters(out, nullptr));
    EXPECT_FALSE(graph.ConnectFilters(out, foreign)) << "a pad of another pipeline";
    EXPECT_FALSE(graph.ConnectFilters(in, out)) << "the directions reversed";
    // Caps that the test source cannot produce make the link fail. The check below confirms
    // nothing was left linked.
    GstCaps* audio = gst_caps_from_string("audio/x-raw");
    EXPECT_FALSE(graph.ConnectFilters(out, in, audio)) << "a test picture gives no sound";
    gst_caps_unref(audio);
    EXPECT_FALSE(gst_pad_is_linked(out));

    GstCaps* video = gst_caps_from_string("video/x-raw");
    EXPECT_TRUE(graph.ConnectFilters(out, in, video));
    gst_caps_unref(video);
    EXPECT_TRUE(gst_pad_is_linked(out));
    EXPECT_FALSE(graph.ConnectFilters(out, in)) << "already linked";

    // Disconnecting works from either pad: first from the sink side, then, after relinking, from
    // the source side. A null pad is ignored.
    graph.DisconnectFilters(in);
    EXPECT_FALSE(gst_pad_is_linked(out));
    EXPECT_TRUE(graph.ConnectFilters(out, in));
    graph.DisconnectFilters(out);
    EXPECT_FALSE(gst_pad_is_linked(in));
    graph.DisconnectFilters(nullptr);
    for (GstPad* pad : {out, in, foreign})
        gst_object_unref(pad);
}

TEST_F(DXGraphInterfaces, EventsComeFromTheBusAnAttachedPipelineKeepsItsOwnHandler)
{
    GstElementPtr pipeline = launch("videotestsrc num-buffers=3 ! fakesink");
    ASSERT_TRUE(pipeline);
    // The pipeline's owner takes its bus messages in a handler of its own.
    GstBus* bus = gst_element_get_bus(pipeline.get());
    // The handler is a captureless lambda turned into a plain function pointer, so it can reach
    // only statics. The counter is reset in case the test is repeated. It is atomic because sync
    // handlers run on whichever thread posts the message.
    static std::atomic<int> ownerSaw{0};
    ownerSaw = 0;
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer) {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
                ++ownerSaw;
            // GST_BUS_PASS leaves the message on the bus, so both the test and the player can
            // still see it.
            return GST_BUS_PASS;
        },
        nullptr, nullptr);
    CDXGraph graph;
    graph.Attach(pipeline.get());
    EXPECT_EQ(graph.GetMediaEvent(), bus);
    ASSERT_TRUE(graph.Run());
    // The test takes the end-of-stream message off the bus itself. HandleEvent must still report
    // the end, so the player learns of it some other way than by popping the bus.
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GST_MESSAGE_EOS);
    ASSERT_NE(end, nullptr);
    gst_message_unref(end);
    EXPECT_TRUE(graph.HandleEvent()) << "the end reached the player";
    EXPECT_EQ(ownerSaw.load(), 1) << "and the owner's handler";
    graph.Release();
    // The handler is removed before the bus reference is dropped, so it cannot fire for the
    // pipeline's later messages.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
}

TEST_F(DXGraphInterfaces, ProbesFilesForAVideoStream)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A path far beyond 259 characters is probed whole.
    QString deep = dir.path();
    // Each pass adds 24 characters, so the path ends at no fewer than 300 characters before the
    // file name.
    while (deep.size() < 300)
        deep += QStringLiteral("/folder-with-a-long-name");
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + QStringLiteral("/clip.ogg");
    ASSERT_TRUE(QFile::copy(MediaFixtures::sharedFile("theora.ogg"), longPath));
    const QString soundOnly = dir.filePath(QStringLiteral("sound.ogg"));
    ASSERT_TRUE(MediaFixtures::writeSound(soundOnly));

    // Expected answers: 1 for a file with a picture, a still image included; 0 for sound only; -1
    // for anything that cannot be read as media: a broken file, a missing file or a folder.
    const struct
    {
        QString path;
        int answer;
    } rows[] = {
        {MediaFixtures::sharedFile("vp8-sound.webm"), 1},
        {MediaFixtures::sharedFile("theora.ogg"), 1},
        {MediaFixtures::sharedFile("still.png"), 1},
        {longPath, 1},
        {soundOnly, 0},
        {MediaFixtures::sharedFile("broken.webm"), -1},
        {MediaFixtures::sharedFile("absent.webm"), -1},
        {dir.path(), -1},
    };
    CDXGraph graph; // no pipeline needed
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(graph.HasVideoStream(row.path), row.answer);
    }
}

TEST_F(DXGraphInterfaces, WindowStateShowsAndHidesTheVideo)
{
    CDXGraph graph;
    // No pipeline has been created yet, so there is no video part to show or hide.
    EXPECT_FALSE(graph.SetWindowState(true)) << "no video window";
    graph.SetOwnerWnd(Handle(42));
    EXPECT_EQ(graph.GetOwnerWnd(), Handle(42));
    ASSERT_TRUE(graph.Create());
    EXPECT_EQ(graph.GetOwnerWnd(), Handle(42)) << "the owner is the caller's, not the pipeline's";
    ASSERT_TRUE(graph.SetWindowState(true));
    EXPECT_TRUE(graph.IsVideoVisible());
    ASSERT_TRUE(graph.SetWindowState(false));
    EXPECT_FALSE(graph.IsVideoVisible());
}

// The file header and the information header, field by field.
QByteArray expectedBmpHeader(quint32 width, quint32 height)
{
    // Four bytes a pixel; for 3 by 2 this is 24, giving a file size of 78 and pixel data at offset
    // 54.
    const quint32 image = width * height * 4;
    QByteArray bytes;
    // Writes the lowest byte first, as BMP fields are little-endian.
    auto le = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    bytes.append("BM");     // magic
    le(image + 40 + 14, 4); // file size: the image with its header, plus 14
    le(0, 2);               // reserved
    le(0, 2);               // reserved
    le(14 + 40, 4);         // pixels after both headers (no palette above 8 bits)
    le(40, 4);              // information header size
    le(width, 4);           // width
    le(height, 4);          // height, rows bottom up
    le(1, 2);               // planes
    le(32, 2);              // bits a pixel
    le(0, 4);               // no compression
    le(image, 4);           // image size
    le(0, 4);               // horizontal resolution
    le(0, 4);               // vertical resolution
    le(0, 4);               // colours used
    le(0, 4);               // important colours
    return bytes;
}

TEST_F(DXGraphInterfaces, SnapshotBytesAreABottomUpBmp)
{
    // A new QImage is not filled, so only the two pixels set here are checked.
    QImage frame(3, 2, QImage::Format_RGB32);
    frame.setPixel(0, 0, 0x112233);
    frame.setPixel(2, 1, 0xAABBCC);
    const QByteArray bytes = CDXGraph::bmpFileBytes(frame);
    EXPECT_TRUE(sameBytes(bytes.left(54), expectedBmpHeader(3, 2)));
    // 54 header bytes and then two rows of 12 bytes. Three pixels of four bytes need no row
    // padding.
    ASSERT_EQ(bytes.size(), 54 + 24);
    // The bottom row comes first; each pixel is blue, green, red, unused.
    EXPECT_TRUE(sameBytes(bytes.mid(54 + 8, 4), QByteArray("\xCC\xBB\xAA\xFF", 4)));
    // Pixel (0,0) starts the top row, which is written second, 12 bytes after the data begins.
    EXPECT_TRUE(sameBytes(bytes.mid(54 + 12, 4), QByteArray("\x33\x22\x11\xFF", 4)));
}

TEST_F(DXGraphInterfaces, SavesTheShownFrameAndRefusesWithoutOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("shot.bmp"));
    CDXGraph graph;
    EXPECT_FALSE(graph.SaveCurrentImage(target)) << "no video window";
    ASSERT_TRUE(graph.Create());
    // A window alone is not enough. Saving needs a frame that has already been shown, and a
    // refusal must not create the file.
    EXPECT_FALSE(graph.SaveCurrentImage(target)) << "no frame yet";
    EXPECT_FALSE(QFile::exists(target));

    std::mutex mutex;
    std::condition_variable arrived;
    bool shown = false;
    graph.SetFrameReceiver([&](const QImage&) {
        std::lock_guard<std::mutex> lock(mutex);
        shown = true;
        arrived.notify_all();
    });
    ASSERT_TRUE(graph.SetDisplayWindow(Handle(1), QRect(0, 0, 40, 30)));
    ASSERT_TRUE(graph.RenderFile(MediaFixtures::sharedFile("still.png")));
    ASSERT_TRUE(graph.Run());
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return shown; }));
    }
    ASSERT_TRUE(graph.SaveCurrentImage(target));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The saved header must describe the 40 by 30 display size, not the still's own size.
    EXPECT_TRUE(sameBytes(bytes.left(54), expectedBmpHeader(40, 30)));
    // Decoding with Qt's BMP reader shows the bytes form a readable file, not just a matching
    // header.
    const QImage read = QImage::fromData(bytes, "BMP");
    ASSERT_EQ(read.size(), QSize(40, 30));
    // The still is colour bars: the top left is light grey, not black.
    EXPECT_GT(qGray(read.pixel(2, 2)), 150);

    // A folder that cannot take the file: refused, nothing left behind.
    EXPECT_FALSE(graph.SaveCurrentImage(dir.filePath(QStringLiteral("missing/shot.bmp"))));
}

} // namespace
