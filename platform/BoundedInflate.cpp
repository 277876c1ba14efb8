#include "BoundedInflate.h"

#include <zlib.h>

namespace BoundedInflate {

namespace {

// Inflated a piece at a time: the output grows by what the data holds, not by what it claims.
constexpr int kPieceBytes = 64 * 1024;
// zlib's window bits for a gzip header and trailer around the deflate stream.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;

Result failed(Status status)
{
    Result result;
    result.status = status;
    return result;
}

// Owns one inflate stream.
class Inflater
{
public:
    Inflater() { m_ready = inflateInit2(&m_stream, kGzipWindowBits) == Z_OK; }
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ready() const { return m_ready; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

} // namespace

Result inflate(const QByteArray& gzip, qint64 maxBytes)
{
    Inflater inflater;
    if (!inflater.ready() || gzip.isEmpty())
        return failed(Status::Damaged);
    z_stream& stream = inflater.stream();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = uInt(gzip.size());
    QByteArray out;
    char piece[kPieceBytes];
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = uInt(sizeof piece);
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return failed(Status::Damaged);
        const qint64 made = qint64(sizeof piece) - stream.avail_out;
        if (qint64(out.size()) + made > maxBytes)
            return failed(Status::TooLarge);
        out.append(piece, int(made));
        // Data cut short ends in an error at the next call, when there is nothing left to go on.
        if (status == Z_STREAM_END) {
            if (stream.avail_in == 0)
                break;
            // Another member follows: gzip data may be several streams one after the other.
            if (inflateReset(&stream) != Z_OK)
                return failed(Status::Damaged);
        }
    }
    Result result;
    result.status = Status::Inflated;
    result.bytes = std::move(out);
    return result;
}

} // namespace BoundedInflate
