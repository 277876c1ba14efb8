/*
 * Copies each source, in list order, into the folder by streaming it through writeFileAtomically.
 * run() opens the source as a regular file, then hands over a producer that reads pieces, feeds
 * them to the sink and reports bytes written. Progress comes before each file with zero bytes and
 * after each piece with the running total. The cancel flag is checked before each file and before
 * each piece. The first failure or cancel ends the run, and `copied` keeps the sources finished
 * before it.
 */
#include "PlayListCopy.h"

#include "AtomicFile.h"
#include "FilePresence.h"
#include "RegularFile.h"

#include <QFile>

#include <limits>
#include <utility>

namespace {

// The size limit handed to RegularFile::open is the largest qint64, so no medium is refused for
// its size.
constexpr qint64 kAnySize = std::numeric_limits<qint64>::max();

} // namespace

PlayListCopy::PlayListCopy(QString folder, QStringList sources)
    : m_folder(std::move(folder)), m_sources(std::move(sources))
{
}

QString PlayListCopy::destination(const QString& source) const
{
    // The name part starts at FilePresence::nameStart, so the folder "/out" and the source
    // "/media/a/clip.mp4" give "/out/clip.mp4". Two sources with the same name share one
    // destination.
    return m_folder + QLatin1Char('/') + source.mid(FilePresence::nameStart(source));
}

PlayListCopy::Result PlayListCopy::run(const std::atomic<bool>& cancel, const Progress& progress,
                                       qint64 chunk) const
{
    Result result;
    // Sets the failure fields and returns a copy of the result, so each failing branch ends in one
    // statement.
    const auto failOn = [&result](const QString& source, const QString& why) {
        result.outcome = Outcome::Failed;
        result.failed = source;
        result.error = why;
        return result;
    };
    for (int index = 0; index < m_sources.size(); ++index) {
        if (cancel.load()) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        if (progress)
            progress(index, 0);
        const QString& source = m_sources[index];
        // A medium is copied a piece at a time, so it may be of any size; only a regular file is
        // opened, as a FIFO in its place would hold the copy (and its cancel) in open().
        QFile input;
        const RegularFile::Result opened = RegularFile::open(source, kAnySize, input);
        if (!opened.ok())
            return failOn(source, opened.error);
        QString error;
        bool cancelled = false;
        const auto produce = [&](const ChunkSink& sink) {
            QByteArray piece;
            qint64 written = 0;
            while (!input.atEnd()) {
                if (cancel.load()) {
                    cancelled = true;
                    return false;
                }
                piece = input.read(chunk);
                // An empty piece without a device error is not a failure; the loop ends through
                // atEnd().
                if (piece.isEmpty() && input.error() != QFileDevice::NoError) {
                    error = QStringLiteral("cannot read %1: %2").arg(source, input.errorString());
                    return false;
                }
                if (!sink(piece.constData(), piece.size()))
                    return false;
                written += piece.size();
                if (progress)
                    progress(index, written);
            }
            return true;
        };
        // The copy grants the group and others nothing that the medium does not.
        QString writeError;
        // When the producer returns false or the sink refuses a piece, the write fails;
        // `cancelled` and `error` then tell which of the producer's reasons caused it.
        if (writeFileAtomically(destination(source), produce, &writeError, FileAccess::Shared,
                                opened.permissions)) {
            result.copied << source;
            continue;
        }
        if (cancelled) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        // The producer's read error is preferred, since the writer's message would only report the
        // aborted write.
        return failOn(source, error.isEmpty() ? writeError : error);
    }
    return result;
}
