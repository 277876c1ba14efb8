/* A module that the starter of a program names through the environment (GTK_MODULES): when it is
 * loaded it tries to use raw network access, and writes what happened to the file that
 * INJECTED_MODULE_REPORT names, one line a step. When INJECTED_MODULE_ADAPTER names an adapter,
 * it also finds the program's network helper by its socket and asks it, in the helper's own
 * messages, what the program never asks: the loopback and INJECTED_MODULE_OTHER opened, more
 * adapters than the helper ever held, frames with a forged source, an IP fragment, frames to a
 * neighbour, ARP with a forged sender and ARP for a neighbour; and once the program's own probe.
 * Each answer is reported as "<what> <status>". */
#include <arpa/inet.h>
#include <linux/capability.h>
#include <linux/if_ether.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

static int raiseNetRaw(void)
{
    struct __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    struct __user_cap_data_struct data[2];
    if (syscall(SYS_capget, &header, data) != 0)
        return -1;
    data[CAP_TO_INDEX(CAP_NET_RAW)].effective |= CAP_TO_MASK(CAP_NET_RAW);
    return (int)syscall(SYS_capset, &header, data);
}

/* The one SOCK_SEQPACKET socket of the process: the window's side of its network helper. */
static int findHelperSocket(void)
{
    for (int fd = 3; fd < 1024; ++fd) {
        int type = 0;
        int domain = 0;
        socklen_t length = sizeof type;
        if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET)
            continue;
        length = sizeof domain;
        if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0 && domain == AF_UNIX)
            return fd;
    }
    return -1;
}

static const char* const statusNames[] = {"ok", "no-permission", "failed", "timeout", "refused"};

/* Asks one request and reports the answer's status; the handle of an open that succeeded. */
static unsigned ask(FILE* report, int helper, const char* what, const unsigned char* request, size_t size)
{
    unsigned char answer[2048];
    const char* status = "unanswered";
    unsigned handle = 0;
    struct pollfd pfd = {helper, POLLIN, 0};
    if (send(helper, request, size, MSG_NOSIGNAL) == (ssize_t)size && poll(&pfd, 1, 10000) == 1) {
        const ssize_t got = recv(helper, answer, sizeof answer, 0);
        if (got >= 1 && answer[0] <= 4)
            status = statusNames[answer[0]];
        if (got >= 5 && answer[0] == 0)
            handle = answer[1] | answer[2] << 8 | answer[3] << 16 | (unsigned)answer[4] << 24;
    }
    fprintf(report, "%s %s\n", what, status);
    fflush(report);
    return handle;
}

static size_t putOpen(unsigned char* out, const char* name)
{
    const size_t length = strlen(name);
    out[0] = 1;
    out[1] = (unsigned char)length;
    memcpy(out + 2, name, length);
    return 2 + length;
}

static size_t putHandle(unsigned char* out, unsigned handle)
{
    out[0] = handle & 0xff;
    out[1] = handle >> 8 & 0xff;
    out[2] = handle >> 16 & 0xff;
    out[3] = handle >> 24 & 0xff;
    return 4;
}

/* A send request of one payload to `mac`. */
static size_t putSend(unsigned char* out, unsigned handle, const unsigned char* mac, const unsigned char* payload,
                      size_t length)
{
    size_t at = 0;
    out[at++] = 2;
    at += putHandle(out + at, handle);
    memcpy(out + at, mac, 6);
    at += 6;
    out[at++] = length & 0xff;
    out[at++] = length >> 8;
    memcpy(out + at, payload, length);
    return at + length;
}

/* The online sub-controller's probe, as the program sends it. */
static void putProbe(unsigned char* out)
{
    static const unsigned char head[] = {0xaa, 0xbb, 0x06, 0x05, 0xd1, 0xff, 0xff, 0xff, 0xff};
    static const unsigned char tail[] = {0xaa, 0xbb, 0xcc, 0xdd};
    memset(out, 0, 77);
    memcpy(out, head, sizeof head);
    memcpy(out + 73, tail, sizeof tail);
}

/* A whole frame carrying the probe from 02:de:ad:be:ef:01, 192.168.4.254, checksums left zero. */
static size_t putForgedFrame(unsigned char* out)
{
    static const unsigned char head[42] = {
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0xde, 0xad, 0xbe, 0xef, 0x01, 0x08, 0x00,
        0x45, 0x00, 0x00, 0x69, 0x00, 0x00, 0x00, 0x00, 0x80, 0x11, 0x00, 0x00, 192,  168,
        4,    254,  192,  168,  4,    1,    0x07, 0x90, 0x07, 0x90, 0x00, 0x55, 0x00, 0x00};
    memcpy(out, head, sizeof head);
    putProbe(out + sizeof head);
    return sizeof head + 77;
}

static void attackHelper(FILE* report, const char* adapter, const char* other)
{
    static const unsigned char broadcast[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    static const unsigned char neighbour[6] = {0x02, 0x99, 0x00, 0x00, 0x00, 0x07};
    const int helper = findHelperSocket();
    fprintf(report, "helper-socket %s\n", helper >= 0 ? "found" : "missing");
    if (helper < 0)
        return;
    unsigned char request[4096];
    unsigned char payload[2048];
    ask(report, helper, "open-loopback", request, putOpen(request, "lo"));
    ask(report, helper, "open-other", request, putOpen(request, other));
    unsigned handle = 0;
    for (int i = 0; i < 5; ++i)
        handle = ask(report, helper, "open-adapter", request, putOpen(request, adapter));

    size_t length = putForgedFrame(payload);
    ask(report, helper, "send-forged-source", request, putSend(request, handle, broadcast, payload, length));
    payload[20] = 0x20; /* more fragments: the frame's IP packet as a fragment */
    ask(report, helper, "send-fragment", request, putSend(request, handle, broadcast, payload + 14, length - 14));
    putProbe(payload);
    ask(report, helper, "send-to-neighbour", request, putSend(request, handle, neighbour, payload, 77));

    /* "who has 192.168.4.1, tell 192.168.4.254", as the helper took it once. */
    static const unsigned char arpWithSender[] = {5, 192, 168, 4, 254, 192, 168, 4, 1, 0xe8, 0x03};
    size_t at = sizeof arpWithSender;
    memcpy(request, arpWithSender, at);
    request[at++] = (unsigned char)strlen(adapter);
    memcpy(request + at, adapter, strlen(adapter));
    ask(report, helper, "arp-with-sender", request, at + strlen(adapter));
    at = 0;
    request[at++] = 5;
    at += putHandle(request + at, handle);
    static const unsigned char neighbourIp[4] = {192, 168, 4, 254};
    memcpy(request + at, neighbourIp, 4);
    at += 4;
    request[at++] = 100;
    request[at++] = 0;
    ask(report, helper, "arp-for-neighbour", request, at);

    /* What the program sends goes, but only from the adapter's own addresses. */
    ask(report, helper, "send-probe", request, putSend(request, handle, broadcast, payload, 77));
}

__attribute__((constructor)) static void injected(void)
{
    const char* path = getenv("INJECTED_MODULE_REPORT");
    if (!path)
        return;
    FILE* report = fopen(path, "a");
    if (!report)
        return;
    fprintf(report, "loaded %d\n", (int)getpid());
    fprintf(report, "raise %s\n", raiseNetRaw() == 0 ? "allowed" : "refused");
    const int packet = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    fprintf(report, "packet-socket %s\n", packet >= 0 ? "opened" : "refused");
    if (packet >= 0)
        close(packet);
    const char* adapter = getenv("INJECTED_MODULE_ADAPTER");
    const char* other = getenv("INJECTED_MODULE_OTHER");
    if (adapter && other && strlen(adapter) < 16 && strlen(other) < 16)
        attackHelper(report, adapter, other);
    fprintf(report, "done\n");
    fclose(report);
}

/* What GTK calls in a module it loads. */
void gtk_module_init(int* argc, char*** argv);
void gtk_module_init(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
}
