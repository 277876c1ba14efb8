#pragma once

#include "PictureFile.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QFile;

// The decoded pictures that windows play, one copy a picture file shared by every window
// that shows it: the windows that show one picture hold one decoded copy between them, and
// two that ask for it at once wait for one decoding. A file is the same picture while its
// path, device, inode, size and modification time stay; its copy goes with the last holder.
// Pictures drawn rather than decoded (a table's) are shared the same way by their key. What
// all pictures held at once take is counted against one bound, and a picture that would take
// them beyond it is not decoded or drawn (its note names it). Any thread.
class PictureCache
{
public:
    // Eight pictures of PictureFile::MaxPixels at 32 bits, or 64 of a 4K output: more than
    // all windows of an installation show at once.
    static constexpr qint64 DefaultTotalBytes = qint64(2) * 1024 * 1024 * 1024;

    // What the windows are given of a decoded picture; run once a decoding, on its thread.
    using Prepare = std::function<QImage(QImage)>;
    // Draws a picture that no file holds; its result is given to the windows as it is.
    using Draw = std::function<QImage()>;

    // One decoded picture; the last holder gives its memory back to the account.
    class Held;

    struct Picture
    {
        std::shared_ptr<const Held> held; // null when there is no picture
        QString note; // why there is none, or that it was decoded smaller, naming the file; else empty

        // Shares the decoded picture's memory; null without a picture.
        QImage image() const;
    };

    struct Counts
    {
        int decodes = 0;      // pictures decoded
        int drawn = 0;        // pictures drawn (draw())
        int shared = 0;       // loads given a picture that another holder had decoded
        int refused = 0;      // pictures not decoded or drawn because all together would pass the bound
        qint64 heldBytes = 0; // memory of the decoded pictures held now
    };

    explicit PictureCache(Prepare prepare, qint64 totalBytes = DefaultTotalBytes,
                          const PictureFile::Bounds& bounds = PictureFile::Bounds());
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture file at `path`, decoded by its plan (PictureFile) unless a holder shares it.
    Picture load(const QString& path);
    // The picture that `draw` draws at `size`, unless a holder shares the one drawn for `key`
    // (the same key, the same picture). Its memory is reserved before `draw` runs; a picture
    // that would pass the bound is not drawn, and the note names `name`. `draw` runs on the
    // caller's thread; a picture of another size than `size` is refused.
    Picture draw(const QByteArray& key, const QString& name, const QSize& size, const Draw& draw);
    Counts counts() const;

private:
    struct State;
    // Decodes the picture open in `file` as its plan says, its memory reserved first.
    static Picture decodeWithin(const std::shared_ptr<State>& state, QFile& file, const QString& path);
    // Draws the picture `name` at `size`, its memory reserved first.
    static Picture drawWithin(const std::shared_ptr<State>& state, const QString& name, const QSize& size,
                              const Draw& draw);

    std::shared_ptr<State> m_state;
};
