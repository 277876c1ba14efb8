/*
 * Passes adapter work to a separate helper process as request and answer messages. open asks the
 * helper to open an adapter and wraps the handle number it returns in a HelperHandle. That
 * handle's sends, probes and ARP queries each become requests carrying the number, and its
 * destruction sends Close. Each request is given kAnswerMs beyond any wait it asks of the helper.
 * Handles hold the helper by shared pointer, so they keep it alive after the backend is gone,
 * while adapter listing is done locally through libpcap.
 */
#include "HelperCaptureBackend.h"

#include "LibpcapBackend.h"
#include "PelmarkLog.h"
#include "RawNetworkHelper.h"
#include "RawNetworkProtocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    // False when the exchange fails or the answer does not decode as a reply to request.kind;
    // `why` then holds the reason from whichever step failed.
    QByteArray answer;
    return helper.exchange(RawNetworkProtocol::encode(request), answer, timeoutMs, why) &&
           RawNetworkProtocol::decode(request.kind, answer, reply, why);
}

// The adapter the helper holds open.
class HelperHandle final : public CaptureHandle
{
public:
    HelperHandle(std::shared_ptr<RawNetworkHelper> helper, std::uint32_t handle, QString name,
                 const AdapterAddresses& own)
        : m_helper(std::move(helper)), m_handle(handle), m_name(std::move(name)), m_own(own)
    {
    }
    ~HelperHandle() override
    {
        // The Close answer and any failure to get one are ignored.
        Request request;
        request.kind = Kind::Close;
        request.handle = m_handle;
        Reply reply;
        ask(*m_helper, request, kAnswerMs, reply, nullptr);
    }
    HelperHandle(const HelperHandle&) = delete;
    HelperHandle& operator=(const HelperHandle&) = delete;

    // As the helper read them at the open; the helper itself sends from the addresses the adapter
    // has at each request.
    AdapterAddresses ownAddresses() override { return m_own; }
    // The helper holds the adapter, by its index; here it is known by the name it was opened by.
    BoundAdapter boundAdapter() override { return {0, m_name}; }

    std::size_t sendPayloads(const UdpFrameEncoder::Addresses& addresses,
                             const PayloadEntries& payloads) override
    {
        std::vector<RawNetworkHelper::Message> requests;
        const QByteArray head = RawNetworkProtocol::encodeSendHead(m_handle, addresses.destinationMac);
        // Entries are cut into runs of at most kMaxMessage - kSendHeader bytes, so the shared head
        // plus one run fits in one message; each run becomes its own request.
        payloads.forEachRun(RawNetworkProtocol::kMaxMessage - RawNetworkProtocol::kSendHeader,
                            [&](const std::uint8_t* entries, std::size_t size) {
                                requests.push_back({head, entries, size});
                            });
        std::vector<QByteArray> answers;
        QString why;
        // When the exchange as a whole fails, 0 is returned.
        if (!m_helper->exchange(requests, answers, kAnswerMs, &why)) {
            qCDebug(lcPelmarkOutput).noquote() << "frames not sent:" << why;
            return 0;
        }
        std::size_t sent = 0;
        // Answers are decoded one by one: one that does not decode is skipped, and a Refused one
        // is logged but still adds its count, so the total is the sum of what each decoded answer
        // reports.
        for (const QByteArray& answer : answers) {
            Reply reply;
            if (!RawNetworkProtocol::decode(Kind::Send, answer, reply, &why)) {
                qCDebug(lcPelmarkOutput).noquote() << "frames not sent:" << why;
                continue;
            }
            if (reply.status == Status::Refused)
                qCDebug(lcPelmarkOutput).noquote() << "frames not sent:" << reply.bytes;
            sent += reply.count;
        }
        return sent;
    }

    // The probe and its wait are one request: the helper lets a reply in before the probe goes.
    int probe(const UdpFrameEncoder::Addresses& addresses, std::uint8_t* out, int timeoutMs) override
    {
        Request request;
        request.kind = Kind::Probe;
        request.handle = m_handle;
        request.destinationMac = addresses.destinationMac;
        // At least 1 ms and at most the protocol's cap; the exchange is then given that wait plus
        // kAnswerMs, e.g. 200 ms asked gives the helper 200 ms and the exchange 5200 ms.
        request.waitMs = std::clamp(timeoutMs, 1, RawNetworkProtocol::kMaxReplyWaitMs);
        Reply reply;
        if (!ask(*m_helper, request, request.waitMs + kAnswerMs, reply, nullptr) ||
            reply.status != Status::Ok)
            return 1;
        std::memcpy(out, reply.bytes.constData(), RawNetworkProtocol::kReplyBytes);
        return 0;
    }

    bool askArp(const UdpFrameEncoder::Ipv4& target, int waitMs, UdpFrameEncoder::Mac& mac) override
    {
        Request request;
        request.kind = Kind::Arp;
        request.handle = m_handle;
        request.target = target;
        // Unlike the probe, a wait of 0 is allowed here.
        request.waitMs = std::clamp(waitMs, 0, RawNetworkProtocol::kMaxArpWaitMs);
        Reply reply;
        if (!ask(*m_helper, request, request.waitMs + kAnswerMs, reply, nullptr) ||
            reply.status != Status::Ok)
            return false;
        // The first mac.size() bytes of the answer are taken as the address.
        std::copy_n(reinterpret_cast<const std::uint8_t*>(reply.bytes.constData()), mac.size(), mac.begin());
        return true;
    }

private:
    std::shared_ptr<RawNetworkHelper> m_helper;
    std::uint32_t m_handle;
    QString m_name;
    AdapterAddresses m_own;
};

} // namespace

HelperCaptureBackend::HelperCaptureBackend(std::shared_ptr<RawNetworkHelper> helper, QString whyNoHelper)
    : m_helper(std::move(helper)), m_whyNoHelper(std::move(whyNoHelper))
{
}

HelperCaptureBackend::~HelperCaptureBackend() = default;

bool HelperCaptureBackend::findAllDevices(QList<CaptureDeviceInfo>& devices, QString& error)
{
    // A fresh LibpcapBackend lists the adapters; the helper is not asked.
    return LibpcapBackend().findAllDevices(devices, error);
}

std::unique_ptr<CaptureHandle> HelperCaptureBackend::open(const QString& name, const CaptureOpenOptions&,
                                                          CaptureOpenError& failure, QString& error)
{
    // Failed stands for every early return; only a successful open sets None.
    failure = CaptureOpenError::Failed;
    if (!m_helper) {
        error = m_whyNoHelper;
        return nullptr;
    }
    Request request;
    request.kind = Kind::Open;
    request.name = name.toLocal8Bit();
    Reply reply;
    // Exchange and decoding failures leave their reason in `error`.
    if (!ask(*m_helper, request, kAnswerMs, reply, &error))
        return nullptr;
    if (reply.status != Status::Ok) {
        // Only NoPermission is told apart; any other non-Ok status stays Failed, with the helper's
        // text, decoded as UTF-8, as the error.
        if (reply.status == Status::NoPermission)
            failure = CaptureOpenError::NoPermission;
        error = QString::fromUtf8(reply.bytes);
        return nullptr;
    }
    failure = CaptureOpenError::None;
    // The handle keeps the name it was asked for and the addresses from the open reply.
    return std::make_unique<HelperHandle>(m_helper, reply.handle, name, reply.addresses);
}
