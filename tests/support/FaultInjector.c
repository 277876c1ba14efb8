/* Preloaded into a test's child process (LD_PRELOAD) to make file calls fail the way a
 * full or failing disk makes them fail, or to hold the process before one of them so that
 * a test can kill it there. Set by the environment:
 *   LED_FAULT        the call that fails: write, short-write, fsync, close, rename (renameat
 *                    too) or folder-fsync (fsync of a folder); or stop: the process holds
 *                    before a call that changes a file or a folder (write, fsync, rename,
 *                    link, symlink, mkdir, unlink, rmdir)
 *   LED_FAULT_PATH   only calls on a file whose path contains this text fail, or count
 *   LED_FAULT_ERRNO  the error number (default ENOSPC)
 *   LED_FAULT_STOP_AT  stop: the process holds before the n-th such call (1 is the first),
 *                    after writing "led-fault: holding before <call>" to standard error
 * Every other call goes through unchanged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

/* Counts a call that changes a file or a folder; the n-th one holds the process for good
 * before it is made, so that whatever kills it finds the files as they were before it. */
static void holdBefore(const char* call, int matches)
{
    static long counted = 0;
    if (!wanted("stop") || !matches)
        return;
    const char* at = getenv("LED_FAULT_STOP_AT");
    if (!at || ++counted != atol(at))
        return;
    char line[128];
    const int length = snprintf(line, sizeof line, "led-fault: holding before %s\n", call);
    /* Straight to the kernel: this may run inside write(). */
    syscall(SYS_write, 2, line, (size_t)length);
    for (;;)
        pause();
}

ssize_t write(int fd, const void* data, size_t length)
{
    ssize_t (*real)(int, const void*, size_t) = REAL("write", ssize_t (*)(int, const void*, size_t));
    holdBefore("write", fd > 2 && wanted("stop") && descriptorMatches(fd));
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
    holdBefore("fsync", wanted("stop") && descriptorMatches(fd));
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
    holdBefore("rename", pathMatches(from) || pathMatches(to));
    if (wanted("rename") && pathMatches(to))
        return failWith();
    return real(from, to);
}

/* The path that `name` in the folder `folder` stands for, for matching. */
static const char* pathIn(int folder, const char* name, char* path, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t length = name[0] == '/' ? -1 : readlink(link, path, size - 1);
    if (length <= 0)
        return name;
    snprintf(path + length, size - (size_t)length, "/%s", name);
    return path;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    int (*real)(int, const char*, int, const char*) = REAL("renameat", int (*)(int, const char*, int, const char*));
    char fromPath[4096];
    char toPath[4096];
    const char* fromFull = pathIn(fromFolder, from, fromPath, sizeof fromPath);
    const char* toFull = pathIn(toFolder, to, toPath, sizeof toPath);
    holdBefore("rename", pathMatches(fromFull) || pathMatches(toFull));
    if (wanted("rename") && pathMatches(toFull))
        return failWith();
    return real(fromFolder, from, toFolder, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    int (*real)(int, const char*, int, const char*, int) =
        REAL("linkat", int (*)(int, const char*, int, const char*, int));
    holdBefore("link", pathMatches(from) || pathMatches(to));
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to)
{
    int (*real)(const char*, const char*) = REAL("link", int (*)(const char*, const char*));
    holdBefore("link", pathMatches(from) || pathMatches(to));
    return real(from, to);
}

int symlink(const char* target, const char* path)
{
    int (*real)(const char*, const char*) = REAL("symlink", int (*)(const char*, const char*));
    holdBefore("symlink", pathMatches(path));
    return real(target, path);
}

int mkdir(const char* path, mode_t mode)
{
    int (*real)(const char*, mode_t) = REAL("mkdir", int (*)(const char*, mode_t));
    holdBefore("mkdir", pathMatches(path));
    return real(path, mode);
}

int unlink(const char* path)
{
    int (*real)(const char*) = REAL("unlink", int (*)(const char*));
    holdBefore("unlink", pathMatches(path));
    return real(path);
}

int rmdir(const char* path)
{
    int (*real)(const char*) = REAL("rmdir", int (*)(const char*));
    holdBefore("rmdir", pathMatches(path));
    return real(path);
}
