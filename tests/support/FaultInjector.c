/* Preloaded into a test's child process (LD_PRELOAD) to make file calls fail the way a
 * full or failing disk makes them fail. Set by the environment:
 *   LED_FAULT        the call that fails: write, short-write, fsync, close, rename or
 *                    folder-fsync (fsync of a folder)
 *   LED_FAULT_PATH   only calls on a file whose path contains this text fail
 *   LED_FAULT_ERRNO  the error number (default ENOSPC)
 * Every other call goes through unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int wanted(const char* call)
{
    const char* fault = getenv("LED_FAULT");
    return fault && strcmp(fault, call) == 0;
}

static int failWith(void)
{
    const char* code = getenv("LED_FAULT_ERRNO");
    errno = code ? atoi(code) : ENOSPC;
    return -1;
}

static int pathMatches(const char* path)
{
    const char* part = getenv("LED_FAULT_PATH");
    return part && path && strstr(path, part) != NULL;
}

static int descriptorMatches(int fd)
{
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    return pathMatches(path);
}

static int isFolder(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

ssize_t write(int fd, const void* data, size_t length)
{
    ssize_t (*real)(int, const void*, size_t) = REAL("write", ssize_t (*)(int, const void*, size_t));
    if ((wanted("write") || wanted("short-write")) && descriptorMatches(fd)) {
        /* A short write first: half of what was asked, then the error. */
        static int wroteHalf = 0;
        if (wanted("short-write") && !wroteHalf && length > 1) {
            wroteHalf = 1;
            return real(fd, data, length / 2);
        }
        return failWith();
    }
    return real(fd, data, length);
}

int fsync(int fd)
{
    int (*real)(int) = REAL("fsync", int (*)(int));
    if (((wanted("fsync") && !isFolder(fd)) || (wanted("folder-fsync") && isFolder(fd))) && descriptorMatches(fd))
        return failWith();
    return real(fd);
}

int fdatasync(int fd)
{
    int (*real)(int) = REAL("fdatasync", int (*)(int));
    if (wanted("fsync") && !isFolder(fd) && descriptorMatches(fd))
        return failWith();
    return real(fd);
}

int close(int fd)
{
    int (*real)(int) = REAL("close", int (*)(int));
    if (wanted("close") && !isFolder(fd) && descriptorMatches(fd)) {
        real(fd); /* the descriptor is gone all the same, as with a real failed close */
        return failWith();
    }
    return real(fd);
}

int rename(const char* from, const char* to)
{
    int (*real)(const char*, const char*) = REAL("rename", int (*)(const char*, const char*));
    if (wanted("rename") && pathMatches(to))
        return failWith();
    return real(from, to);
}
