#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

// The frames of the instance socket. All numbers are little-endian.
//   request: u16 length (12), u32 message, u32 first argument, u32 second argument
//   reply:   u16 length (5),  u8 status, i32 result
// Message 0 asks the running instance to show itself; every other message is a
// window message relayed from an outside sender.
namespace RelayProtocol {

constexpr std::uint32_t kShowYourself = 0;
constexpr int kRequestPayload = 12;
constexpr int kRequestSize = 2 + kRequestPayload;
constexpr int kReplyPayload = 5;
constexpr int kReplySize = 2 + kReplyPayload;

enum class Status : std::uint8_t
{
    Handled = 0,    // the message was handled; the result is the handler's
    Refused = 1,    // the message is not one the instance accepts
    BadRequest = 2, // the frame was malformed; the connection is closed
};

struct Request
{
    std::uint32_t message = 0;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

struct Reply
{
    Status status = Status::BadRequest;
    std::int32_t result = 0;
};

QByteArray encodeRequest(const Request& request);
QByteArray encodeReply(const Reply& reply);

enum class Parse
{
    Complete,
    NeedMore,
    Malformed
};
// Parses one request of `buffer` at `offset`; on Complete `offset` moves past it. The buffer
// itself is left as it is, so a stream of many requests is read without moving its bytes.
Parse readRequest(const QByteArray& buffer, int& offset, Request& request);
// Parses a reply; nothing when `bytes` is not exactly one well-formed reply.
std::optional<Reply> decodeReply(const QByteArray& bytes);

} // namespace RelayProtocol
