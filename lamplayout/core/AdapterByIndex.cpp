#include "AdapterByIndex.h"

#include "PelmarkLog.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if_arp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// One message of an answer or a notification: its header and what follows it.
using MessageVisit = std::function<void(const nlmsghdr& header, const std::uint8_t* body, std::size_t size)>;

// Each whole message of one datagram, in order.
void forEachMessage(const std::uint8_t* data, std::size_t size, const MessageVisit& visit)
{
    for (std::size_t at = 0; at + sizeof(nlmsghdr) <= size;) {
        nlmsghdr header;
        std::memcpy(&header, data + at, sizeof header);
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > size - at)
            return;
        visit(header, data + at + NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN);
        at += NLMSG_ALIGN(header.nlmsg_len);
    }
}

// Each whole attribute after a message's fixed part of `fixed` bytes.
void forEachAttribute(
    const std::uint8_t* body, std::size_t size, std::size_t fixed,
    const std::function<void(unsigned type, const std::uint8_t* value, std::size_t length)>& visit)
{
    for (std::size_t at = NLMSG_ALIGN(fixed); at + sizeof(rtattr) <= size;) {
        rtattr attribute;
        std::memcpy(&attribute, body + at, sizeof attribute);
        if (attribute.rta_len < RTA_LENGTH(0) || attribute.rta_len > size - at)
            return;
        visit(attribute.rta_type, body + at + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0));
        at += RTA_ALIGN(attribute.rta_len);
    }
}

// The fixed part of a message, when the message holds it whole.
template <typename Fixed> bool fixedPart(const std::uint8_t* body, std::size_t size, Fixed& fixed)
{
    if (size < sizeof fixed)
        return false;
    std::memcpy(&fixed, body, sizeof fixed);
    return true;
}

QString text(const std::uint8_t* value, std::size_t length)
{
    const char* chars = reinterpret_cast<const char*>(value);
    return QString::fromLocal8Bit(chars, int(std::find(chars, chars + length, '\0') - chars));
}

// Whether a notification is of the adapter with this index: its link or one of its addresses.
bool concerns(const nlmsghdr& header, const std::uint8_t* body, std::size_t size, int index)
{
    switch (header.nlmsg_type) {
    case RTM_NEWLINK:
    case RTM_DELLINK: {
        ifinfomsg link;
        return !fixedPart(body, size, link) || link.ifi_index == index;
    }
    case RTM_NEWADDR:
    case RTM_DELADDR: {
        ifaddrmsg address;
        return !fixedPart(body, size, address) || int(address.ifa_index) == index;
    }
    default:
        return false;
    }
}

// A question to the kernel: the header and the fixed part of what is asked for.
template <typename Fixed> struct Question
{
    nlmsghdr header;
    Fixed fixed;
};
static_assert(sizeof(Question<ifinfomsg>) == NLMSG_HDRLEN + sizeof(ifinfomsg),
              "no padding goes to the kernel");
static_assert(sizeof(Question<ifaddrmsg>) == NLMSG_HDRLEN + sizeof(ifaddrmsg),
              "no padding goes to the kernel");

template <typename Fixed>
Question<Fixed> question(std::uint16_t type, std::uint16_t flags, std::uint32_t sequence, const Fixed& fixed)
{
    Question<Fixed> asked{};
    asked.header.nlmsg_len = sizeof asked;
    asked.header.nlmsg_type = type;
    asked.header.nlmsg_flags = flags;
    asked.header.nlmsg_seq = sequence;
    asked.fixed = fixed;
    return asked;
}

// Asks the kernel `asked` on `socket` and hands each message of the answer to `take`, until the
// answer ends: a dump's last message, or a single answer's one. False, with errno's value in
// `failure`, when it could not be asked, when the kernel answered with an error, and for a dump
// that changed while it was given (EAGAIN: ask again).
template <typename Fixed>
bool askKernel(int socket, const Question<Fixed>& asked, const MessageVisit& take, int& failure)
{
    ssize_t sent = -1;
    do
        sent = ::send(socket, &asked, sizeof asked, 0);
    while (sent < 0 && errno == EINTR);
    if (sent != ssize_t(sizeof asked)) {
        failure = sent < 0 ? errno : EIO;
        return false;
    }
    failure = 0;
    bool ended = false;
    alignas(nlmsghdr) std::uint8_t answer[32768];
    while (!ended) {
        const ssize_t got = ::recv(socket, answer, sizeof answer, MSG_TRUNC);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || std::size_t(got) > sizeof answer) {
            failure = got < 0 ? errno : EMSGSIZE;
            return false;
        }
        forEachMessage(answer, std::size_t(got),
                       [&](const nlmsghdr& header, const std::uint8_t* body, std::size_t size) {
                           // What is left of an earlier question that was given up is not this answer.
                           if (ended || header.nlmsg_seq != asked.header.nlmsg_seq)
                               return;
                           if (header.nlmsg_type == NLMSG_ERROR) {
                               nlmsgerr error;
                               failure = fixedPart(body, size, error) ? -error.error : EIO;
                               ended = true;
                               return;
                           }
                           if ((header.nlmsg_flags & NLM_F_DUMP_INTR) != 0 && failure == 0)
                               failure = EAGAIN;
                           if (header.nlmsg_type == NLMSG_DONE) {
                               ended = true;
                               return;
                           }
                           if (failure == 0)
                               take(header, body, size);
                           ended = (header.nlmsg_flags & NLM_F_MULTI) == 0;
                       });
    }
    return failure == 0;
}

} // namespace

AdapterByIndex::AdapterByIndex(int index)
    : m_index(index),
      m_notifications(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE)),
      m_questions(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE))
{
    sockaddr_nl groups{};
    groups.nl_family = AF_NETLINK;
    groups.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (m_notifications.valid() &&
        ::bind(m_notifications.get(), reinterpret_cast<sockaddr*>(&groups), sizeof groups) != 0)
        m_notifications.reset();
    // A kernel that knows strict checking gives only this adapter's addresses; the answer is
    // filtered here all the same.
    const int strict = 1;
    if (m_questions.valid())
        ::setsockopt(m_questions.get(), SOL_NETLINK, NETLINK_GET_STRICT_CHK, &strict, sizeof strict);
}

bool AdapterByIndex::notified()
{
    // Without the notifications every change may have been missed.
    if (!m_notifications.valid())
        return true;
    bool concerned = false;
    alignas(nlmsghdr) std::uint8_t notification[8192];
    for (;;) {
        const ssize_t got =
            ::recv(m_notifications.get(), notification, sizeof notification, MSG_DONTWAIT | MSG_TRUNC);
        if (got < 0 && errno == EAGAIN)
            return concerned;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno != ENOBUFS)
            return true;
        // Some were lost (ENOBUFS), or one was cut short: either may have been of this adapter.
        if (got < 0 || std::size_t(got) > sizeof notification) {
            concerned = true;
            continue;
        }
        forEachMessage(notification, std::size_t(got),
                       [&](const nlmsghdr& header, const std::uint8_t* body, std::size_t size) {
                           concerned = concerned || concerns(header, body, size, m_index);
                       });
    }
}

void AdapterByIndex::follow()
{
    // Every notification is read, whether or not a read is due anyway.
    if (!notified() && !m_stale)
        return;
    QString error;
    if (!read(error))
        qCDebug(lcPelmarkOutput).noquote() << "the open adapter's addresses stay as last read:" << error;
}

bool AdapterByIndex::read(QString& error)
{
    m_stale = true;
    QString name;
    AdapterAddresses addresses;
    if (!readLink(name, addresses.mac, error) || !readIpv4(name, addresses, error))
        return false;
    m_name = name;
    m_addresses = addresses;
    m_stale = false;
    return true;
}

bool AdapterByIndex::readLink(QString& name, UdpFrameEncoder::Mac& mac, QString& error)
{
    ifinfomsg wanted{};
    wanted.ifi_family = AF_UNSPEC;
    wanted.ifi_index = m_index;
    const auto asked = question(RTM_GETLINK, NLM_F_REQUEST, ++m_sequence, wanted);
    bool found = false;
    bool ethernet = false;
    int failure = 0;
    const bool answered = askKernel(
        m_questions.get(), asked,
        [&](const nlmsghdr& header, const std::uint8_t* body, std::size_t size) {
            ifinfomsg link;
            if (header.nlmsg_type != RTM_NEWLINK || !fixedPart(body, size, link) || link.ifi_index != m_index)
                return;
            found = true;
            bool hasMac = false;
            forEachAttribute(body, size, sizeof link,
                             [&](unsigned type, const std::uint8_t* value, std::size_t length) {
                                 if (type == IFLA_IFNAME) {
                                     name = text(value, length);
                                 } else if (type == IFLA_ADDRESS && length == mac.size()) {
                                     std::copy_n(value, mac.size(), mac.begin());
                                     hasMac = true;
                                 }
                             });
            ethernet = link.ifi_type == ARPHRD_ETHER && hasMac;
        },
        failure);
    if (!answered || !found) {
        error = failure == ENODEV ? QStringLiteral("no adapter has the index %1").arg(m_index)
                                  : QStringLiteral("the adapter of index %1 cannot be read: %2")
                                        .arg(m_index)
                                        .arg(QString::fromLocal8Bit(std::strerror(failure)));
        return false;
    }
    if (!ethernet) {
        error = QStringLiteral("%1 is not an Ethernet adapter").arg(name);
        return false;
    }
    return true;
}

bool AdapterByIndex::readIpv4(const QString& name, AdapterAddresses& addresses, QString& error)
{
    ifaddrmsg wanted{};
    wanted.ifa_family = AF_INET;
    wanted.ifa_index = std::uint32_t(m_index);
    const auto asked = question(RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP, ++m_sequence, wanted);
    int failure = 0;
    const bool answered = askKernel(
        m_questions.get(), asked,
        [&](const nlmsghdr& header, const std::uint8_t* body, std::size_t size) {
            ifaddrmsg address;
            if (addresses.hasIpv4 || header.nlmsg_type != RTM_NEWADDR || !fixedPart(body, size, address) ||
                address.ifa_family != AF_INET || int(address.ifa_index) != m_index)
                return;
            // The adapter's own address, as the adapter's name asks for it: not one of an alias
            // ("eth0:1") that shares the adapter.
            bool own = false;
            bool found = false;
            UdpFrameEncoder::Ipv4 local{};
            forEachAttribute(body, size, sizeof address,
                             [&](unsigned type, const std::uint8_t* value, std::size_t length) {
                                 if (type == IFA_LABEL)
                                     own = text(value, length) == name;
                                 else if ((type == IFA_LOCAL || (type == IFA_ADDRESS && !found)) &&
                                          length == local.size()) {
                                     std::copy_n(value, local.size(), local.begin());
                                     found = true;
                                 }
                             });
            if (own && found) {
                addresses.ipv4 = local;
                addresses.hasIpv4 = true;
            }
        },
        failure);
    if (!answered) {
        error = QStringLiteral("the IPv4 addresses of %1 cannot be read: %2")
                    .arg(name, QString::fromLocal8Bit(std::strerror(failure)));
        return false;
    }
    return true;
}
