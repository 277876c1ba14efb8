/* A module that the starter of a program names through the environment (GTK_MODULES): when it is
 * loaded it tries to use raw network access, and writes what happened to the file that
 * INJECTED_MODULE_REPORT names, one line a step. */
#include <arpa/inet.h>
#include <linux/capability.h>
#include <linux/if_ether.h>
#include <stdio.h>
#include <stdlib.h>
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
