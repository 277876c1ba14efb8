#include "HelperCaptureBackend.h"

#include "LibpcapBackend.h"
#include "PelmarkLog.h"
#include "RawNetworkHelper.h"
#include "RawNetworkProtocol.h"

#include <cstring>

using RawNetworkProtocol::Kind;
using RawNetworkProtocol::Reply;
using RawNetworkProtocol::Request;
using RawNetworkProtocol::Status;

namespace {

// How long an answer may take beyond the work asked for; the helper answers at once otherwise.
constexpr int kAnswerMs = 5000;

// One request and its decoded answer; false, with the reason, when there is none.
bool ask(RawNetworkHelper& helper, const Request& request, int timeoutMs, Reply& reply, QString* why)
{
    QByteArray answer;
    return helper.exchange(RawNetworkProtocol::encode(request), answer, timeoutMs, why) &&
           RawNetworkProtocol::decode(request.kind, answer, reply, why);
}

// An adapter the helper holds open.
class HelperHandle final : public CaptureHandle
{
public:
    HelperHandle(std::shared_ptr<RawNetworkHelper> helper, std::uint32_t handle)
        : m_helper(std::move(helper)), m_handle(handle)
    {
    }
    ~HelperHandle() override
    {
        Request request;
        request.kind = Kind::Close;
        request.handle = m_handle;
        Reply reply;
        ask(*m_helper, request, kAnswerMs, reply, nullptr);
    }
    HelperHandle(const HelperHandle&) = delete;
    HelperHandle& operator=(const HelperHandle&) = delete;

    bool sendFrame(const std::uint8_t* frame, std::size_t size) override
    {
        Request request;
        request.kind = Kind::Send;
        request.handle = m_handle;
        request.frame = QByteArray(reinterpret_cast<const char*>(frame), int(size));
        Reply reply;
        QString why;
        if (!ask(*m_helper, request, kAnswerMs, reply, &why) || reply.status != Status::Ok) {
            qCDebug(lcPelmarkOutput).noquote() << "frame not sent:" << (why.isEmpty() ? reply.bytes : why);
            return false;
        }
        return true;
    }

    ReadResult nextPacket(const std::uint8_t** data, std::size_t* capturedLength,
                          std::size_t* wireLength) override
    {
        Request request;
        request.kind = Kind::Read;
        request.handle = m_handle;
        Reply reply;
        if (!ask(*m_helper, request, kAnswerMs, reply, nullptr) || reply.status == Status::Failed ||
            reply.status == Status::Refused)
            return ReadResult::Error;
        if (reply.status == Status::Timeout)
            return ReadResult::Timeout;
        m_packet = reply.bytes;
        *data = reinterpret_cast<const std::uint8_t*>(m_packet.constData());
        *capturedLength = std::size_t(m_packet.size());
        *wireLength = reply.wireLength;
        return ReadResult::Packet;
    }

private:
    std::shared_ptr<RawNetworkHelper> m_helper;
    std::uint32_t m_handle;
    QByteArray m_packet; // the last packet read, valid until the next read
};

} // namespace

HelperCaptureBackend::HelperCaptureBackend(std::shared_ptr<RawNetworkHelper> helper, QString whyNoHelper)
    : m_helper(std::move(helper)), m_whyNoHelper(std::move(whyNoHelper))
{
}

HelperCaptureBackend::~HelperCaptureBackend() = default;

bool HelperCaptureBackend::findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error)
{
    return LibpcapBackend().findAllDevices(devices, error);
}

std::unique_ptr<CaptureHandle> HelperCaptureBackend::open(const QString& name,
                                                          const CaptureOpenOptions& options,
                                                          CaptureOpenError& failure, QString& error)
{
    failure = CaptureOpenError::Failed;
    if (!m_helper) {
        error = m_whyNoHelper;
        return nullptr;
    }
    Request request;
    request.kind = Kind::Open;
    request.name = name.toLocal8Bit();
    request.options = options;
    Reply reply;
    if (!ask(*m_helper, request, kAnswerMs, reply, &error))
        return nullptr;
    if (reply.status != Status::Ok) {
        if (reply.status == Status::NoPermission)
            failure = CaptureOpenError::NoPermission;
        error = QString::fromUtf8(reply.bytes);
        return nullptr;
    }
    failure = CaptureOpenError::None;
    return std::make_unique<HelperHandle>(m_helper, reply.handle);
}

bool HelperCaptureBackend::askArp(const ArpQuery& query, QByteArray& mac)
{
    if (!m_helper)
        return false;
    Request request;
    request.kind = Kind::Arp;
    request.name = query.deviceName.toLocal8Bit();
    request.arp = query;
    request.arp.timeoutMs = std::min(query.timeoutMs, RawNetworkProtocol::kMaxArpTimeoutMs);
    Reply reply;
    if (!ask(*m_helper, request, request.arp.timeoutMs + kAnswerMs, reply, nullptr) ||
        reply.status != Status::Ok)
        return false;
    mac.append(reply.bytes);
    return true;
}
