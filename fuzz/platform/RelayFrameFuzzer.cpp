// Feeds arbitrary bytes to the relay socket's frame parser, as a sender would stream them,
// and to the reply decoder of the relaying client.
#include "RelayProtocol.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    RelayProtocol::decodeReply(bytes);

    // The first byte cuts the stream into the pieces that arrive one read at a time.
    const int piece = size == 0 ? 1 : 1 + data[0] % 16;
    QByteArray buffer;
    int offset = 0;
    for (int at = 0; at < bytes.size(); at += piece) {
        buffer += bytes.mid(at, piece);
        for (;;) {
            RelayProtocol::Request request;
            const int before = offset;
            const RelayProtocol::Parse parse = RelayProtocol::readRequest(buffer, offset, request);
            if (parse == RelayProtocol::Parse::Malformed)
                return 0; // the server closes the connection
            if (parse == RelayProtocol::Parse::NeedMore) {
                if (offset != before)
                    __builtin_trap();
                break;
            }
            // A whole request is read where the last one ended, and encodes back to the bytes
            // it was read from.
            if (offset != before + RelayProtocol::kRequestSize ||
                RelayProtocol::encodeRequest(request) != buffer.mid(before, RelayProtocol::kRequestSize))
                __builtin_trap();
        }
    }
    return 0;
}
