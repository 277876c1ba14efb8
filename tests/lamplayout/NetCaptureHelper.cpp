// Runs inside the far network namespace: captures UDP frames to port 1936 on the adapter and
// receives the same datagrams on a plain UDP socket, until it has `count` of each or its
// deadline passes. With "reply" it also plays the sub-controller: each device probe is answered
// with the controller's raw reply frame, <delay> milliseconds after it (at once when no delay is
// given); with a count of replies after the delay, it goes on until it answered that many. With
// "all" it captures every frame that arrives from the other side, whatever it is; "frames" does
// the same but ends when it has `count` UDP frames, whatever the socket received. A count written
// "probe+<n>" counts only what comes after the first device probe (captured and received alike),
// however much came before it. Prints "READY" once both listen, then one line per item:
//   FRAME <hex>     a captured UDP frame to port 1936, whole
//   WIRE <hex>      with "all" or "frames": any frame that arrived, whole (a FRAME too when it
//                   is one)
//   PAYLOAD <hex>   a payload the kernel delivered to the socket (so both checksums held)
//   REPLIED         a probe was answered
#include "UniqueFd.h"

#include <pcap/pcap.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string hex(const unsigned char* data, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

// An IPv4 frame of UDP to port 1936, as the filter "udp dst port 1936" takes it.
bool isUdpTo1936(const unsigned char* f, std::size_t size)
{
    if (size < 42 || f[12] != 0x08 || f[13] != 0x00 || f[23] != 17 || (f[20] & 0x1f) != 0 || f[21] != 0)
        return false;
    const std::size_t udp = 14 + std::size_t(f[14] & 0x0f) * 4;
    return size >= udp + 4 && f[udp + 2] == 0x07 && f[udp + 3] == 0x90;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 4 ? argv[3] : "";
    if (argc != 3 && !(argc == 4 && (mode == "reply" || mode == "all" || mode == "frames")) &&
        !((argc == 5 || argc == 6) && mode == "reply")) {
        std::fprintf(stderr,
                     "usage: %s <adapter> <count>|probe+<count> [reply [<delay> [<replies>]]|all|frames]\n",
                     argv[0]);
        return 2;
    }
    const std::string counted = argv[2];
    const bool afterProbe = counted.rfind("probe+", 0) == 0;
    const int count = std::atoi(counted.c_str() + (afterProbe ? 6 : 0));
    const bool reply = mode == "reply";
    const bool framesOnly = mode == "frames";
    const bool all = mode == "all" || framesOnly;
    const std::chrono::milliseconds replyDelay(argc >= 5 ? std::atoi(argv[4]) : 0);
    const int wantedReplies = reply ? (argc == 6 ? std::atoi(argv[5]) : 1) : 0;
    // When the probe seen last is to be answered; never while none waits.
    constexpr auto kNoReplyDue = std::chrono::steady_clock::time_point::max();
    auto replyDue = kNoReplyDue;
    // The controller's reply: 80 bytes on the wire, beginning aa bb 0f 0e e2.
    unsigned char replyFrame[80] = {0xaa, 0xbb, 0x0f, 0x0e, 0xe2};
    int replies = 0;
    char errbuf[PCAP_ERRBUF_SIZE] = {};
    pcap_t* capture = pcap_create(argv[1], errbuf);
    if (!capture) {
        std::fprintf(stderr, "pcap_create: %s\n", errbuf);
        return 3;
    }
    pcap_set_snaplen(capture, 65535);
    pcap_set_immediate_mode(capture, 1);
    pcap_set_timeout(capture, 10);
    if (pcap_activate(capture) < 0) {
        std::fprintf(stderr, "pcap_activate: %s\n", pcap_geterr(capture));
        return 3;
    }
    bpf_program filter{};
    if (pcap_compile(capture, &filter, all ? "" : "udp dst port 1936", 1, PCAP_NETMASK_UNKNOWN) != 0 ||
        pcap_setfilter(capture, &filter) != 0 || (all && pcap_setdirection(capture, PCAP_D_IN) != 0)) {
        std::fprintf(stderr, "filter: %s\n", pcap_geterr(capture));
        return 3;
    }
    pcap_freecode(&filter);
    pcap_setnonblock(capture, 1, errbuf);

    const UniqueFd udp(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(1936);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!udp.valid() || ::bind(udp.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror("udp socket");
        return 3;
    }
    std::printf("READY\n");
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int frames = 0;
    int payloads = 0;
    // Whether frames and payloads count yet: from the start, or after the first probe.
    bool framesCount = !afterProbe;
    bool payloadsCount = !afterProbe;
    while ((frames < count || (!framesOnly && payloads < count) || replies < wantedReplies) &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{pcap_get_selectable_fd(capture), POLLIN, 0}, {udp.get(), POLLIN, 0}};
        int wait = 100;
        if (replyDue != kNoReplyDue) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(replyDue - std::chrono::steady_clock::now());
            wait = int(std::clamp<long long>(left.count(), 0, 100));
        }
        ::poll(fds, 2, wait);
        if (std::chrono::steady_clock::now() >= replyDue) {
            replyDue = kNoReplyDue;
            if (pcap_inject(capture, replyFrame, sizeof replyFrame) == static_cast<int>(sizeof replyFrame)) {
                std::printf("REPLIED\n");
                ++replies;
            }
        }
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        while (pcap_next_ex(capture, &header, &data) == 1) {
            if (all) {
                std::printf("WIRE %s\n", hex(data, header->caplen).c_str());
                if (!isUdpTo1936(data, header->caplen))
                    continue;
            }
            std::printf("FRAME %s\n", hex(data, header->caplen).c_str());
            frames += framesCount ? 1 : 0;
            // Byte 4 of the UDP payload (after the 42-byte wrapper) is the command; 0xd1 probes.
            const bool probe = header->caplen > 46 && data[46] == 0xd1;
            framesCount = framesCount || probe;
            if (reply && probe)
                replyDue = std::chrono::steady_clock::now() + replyDelay;
        }
        unsigned char buffer[4096];
        ssize_t got = 0;
        while ((got = ::recv(udp.get(), buffer, sizeof buffer, MSG_DONTWAIT)) >= 0) {
            std::printf("PAYLOAD %s\n", hex(buffer, static_cast<std::size_t>(got)).c_str());
            payloads += payloadsCount ? 1 : 0;
            payloadsCount = payloadsCount || (got > 4 && buffer[4] == 0xd1);
        }
    }
    std::fflush(stdout);
    pcap_close(capture);
    return frames >= count && (framesOnly || payloads >= count) && replies >= wantedReplies ? 0 : 1;
}
