/*
 * Turns requests and replies of the instance socket into frames and back; each frame opens with
 * its payload length, which is fixed, so any other length marks the frame as not one of these.
 */
#include "RelayProtocol.h"

#include "ArchiveReader.h"
#include "ArchiveWriter.h"

namespace RelayProtocol {

QByteArray encodeRequest(const Request& request)
{
    ArchiveWriter w;
    w.writeUInt16(kRequestPayload);
    w.writeUInt32(request.message);
    w.writeUInt32(request.first);
    w.writeUInt32(request.second);
    return w.data();
}

QByteArray encodeReply(const Reply& reply)
{
    ArchiveWriter w;
    w.writeUInt16(kReplyPayload);
    w.writeUInt8(static_cast<std::uint8_t>(reply.status));
    w.writeInt32(reply.result);
    return w.data();
}

Parse readRequest(const QByteArray& buffer, int& offset, Request& request)
{
    const int left = buffer.size() - offset;
    if (left < 2)
        return Parse::NeedMore;
    ArchiveReader r(buffer);
    r.skip(offset);
    if (r.readUInt16() != kRequestPayload)
        return Parse::Malformed; // decided before waiting for any payload
    // A request needs 14 bytes past `offset`; with only 9 there, the caller waits for more and
    // `offset` stays where it was.
    if (left < kRequestSize)
        return Parse::NeedMore;
    request.message = r.readUInt32();
    request.first = r.readUInt32();
    request.second = r.readUInt32();
    // Moves past the whole frame only once all of it was read, so a partial request is parsed
    // again from its start.
    offset += kRequestSize;
    return Parse::Complete;
}

std::optional<Reply> decodeReply(const QByteArray& bytes)
{
    // A reply is exactly 7 bytes (2 of length, 5 of payload); shorter or longer input yields
    // nothing.
    if (bytes.size() != kReplySize)
        return std::nullopt;
    ArchiveReader r(bytes);
    if (r.readUInt16() != kReplyPayload)
        return std::nullopt;
    const std::uint8_t status = r.readUInt8();
    // Any status byte above BadRequest (2) names no Status, so the whole reply is refused.
    if (status > static_cast<std::uint8_t>(Status::BadRequest))
        return std::nullopt;
    Reply reply;
    reply.status = static_cast<Status>(status);
    reply.result = r.readInt32();
    return reply;
}

} // namespace RelayProtocol
