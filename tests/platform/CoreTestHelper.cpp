// A small program that the platform tests start as a second process:
//   exit <code>                           ends with that code
//   write-args <file> <args...>           writes each argument on its own line
//   cwd <file>                            writes its working folder
//   stdin <file>                          writes what its standard input is
//   fds <file> [<args...>]                writes the descriptors it was started with, one
//                                         line ("0 1 2"), then its arguments a line each
//   (no arguments)                        as fds, to the file HELPER_DESCRIPTORS names, for
//                                         starts that give no arguments
//   wait                                  waits for a signal
//   instance <folder> <name> [<ms>]       tries to become the single instance, waiting
//                                         <ms> for an answer; exits 10 first, 11 second,
//                                         12 failed, 13 no answer
//   hold <socket> <count>                 opens <count> connections to the socket and
//                                         waits for a signal
//   send <socket> <file> <msg> <a> <b>    relays one message and writes
//                                         "<status> <result>" or "unreachable"
//   save <file> <text> shared|private     saves the text atomically; exits 0, or
//                                         20 with the reason on standard error
//   save-generation <file> <g> <bytes>    saves generationContent(g, bytes) atomically in
//                                         pieces of 64 KiB; exits 0, or 20 as save does
//   close-signal heard|unheard|early      reads SIGTERM and SIGINT as close requests and
//                                         prints "listening"; heard: prints "close <signal>"
//                                         and exits 0 at the first; unheard: nothing takes
//                                         them; early: as heard, SIGTERM sent before
#include "AtomicFile.h"
#include "CloseSignal.h"
#include "PlatformTestSupport.h"
#include "RelayClient.h"
#include "SingleInstance.h"
#include "UniqueFd.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Writes the descriptors this process holds but the listing's own, and `argv` from `first` on,
// to `path`; before anything of the program opens one of its own.
int writeDescriptors(const char* path, int first, int argc, char** argv)
{
    std::string text;
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing)
        return 101;
    std::vector<int> fds;
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != ::dirfd(listing))
            fds.push_back(std::atoi(entry->d_name));
    ::closedir(listing);
    std::sort(fds.begin(), fds.end());
    for (const int fd : fds)
        text += (text.empty() ? "" : " ") + std::to_string(fd);
    for (int i = first; i < argc; ++i)
        text += std::string("\n") + argv[i];
    const int out = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool written = out >= 0 && ::write(out, text.data(), text.size()) == ssize_t(text.size());
    return ::close(out) == 0 && written ? 0 : 101;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "fds") == 0)
        return writeDescriptors(argv[2], 3, argc, argv);
    const char* descriptors = std::getenv("HELPER_DESCRIPTORS");
    if (argc == 1 && descriptors && *descriptors)
        return writeDescriptors(descriptors, 1, argc, argv);
    const bool closeSignals = argc == 3 && std::strcmp(argv[1], "close-signal") == 0;
    if (closeSignals)
        CloseSignal::blockInThisProcess(); // before any thread starts, as the programs do
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 100;
    const QString command = args.at(0);

    if (command == QLatin1String("exit") && args.size() == 2)
        return args.at(1).toInt();
    if (command == QLatin1String("write-args") && args.size() >= 2)
        return writeText(args.at(1), args.mid(2).join(QLatin1Char('\n'))) ? 0 : 101;
    if (command == QLatin1String("cwd") && args.size() == 2)
        return writeText(args.at(1), QDir::currentPath()) ? 0 : 101;
    if (command == QLatin1String("stdin") && args.size() == 2)
        return writeText(args.at(1), QFileInfo(QStringLiteral("/proc/self/fd/0")).symLinkTarget()) ? 0 : 101;
    if (command == QLatin1String("wait")) {
        ::pause();
        return 0;
    }
    if (command == QLatin1String("instance") && (args.size() == 3 || args.size() == 4)) {
        const auto patience = args.size() == 4 ? std::chrono::milliseconds(args.at(3).toInt())
                                               : SingleInstance::DefaultPatience;
        SingleInstance instance(args.at(2), args.at(1), patience);
        switch (instance.acquire()) {
        case SingleInstance::Role::First:
            return 10;
        case SingleInstance::Role::Second:
            return 11;
        case SingleInstance::Role::Failed:
            return 12;
        case SingleInstance::Role::NoAnswer:
            return 13;
        }
    }
    if (command == QLatin1String("hold") && args.size() == 3) {
        const QByteArray path = QFile::encodeName(args.at(1));
        std::vector<UniqueFd> held;
        for (int i = 0; i < args.at(2).toInt(); ++i) {
            held.emplace_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const int fd = held.back().get();
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return 102;
        }
        ::pause();
        return 0;
    }
    if (command == QLatin1String("send") && args.size() == 6) {
        const RelayProtocol::Request request{args.at(3).toUInt(nullptr, 0), args.at(4).toUInt(nullptr, 0),
                                             args.at(5).toUInt(nullptr, 0)};
        const auto reply = RelayClient::send(args.at(1), request);
        const QString text =
            reply ? QStringLiteral("%1 %2").arg(static_cast<int>(reply->status)).arg(reply->result)
                  : QStringLiteral("unreachable");
        return writeText(args.at(2), text) ? 0 : 101;
    }
    if (command == QLatin1String("save") && args.size() == 4) {
        QString error;
        const FileAccess access =
            args.at(3) == QLatin1String("private") ? FileAccess::Private : FileAccess::Shared;
        if (writeFileAtomically(args.at(1), args.at(2).toUtf8(), &error, access))
            return 0;
        fprintf(stderr, "%s\n", qPrintable(error));
        return 20;
    }
    if (command == QLatin1String("save-generation") && args.size() == 4) {
        const QByteArray content = generationContent(args.at(2).toInt(), args.at(3).toInt());
        const auto produce = [&content](const ChunkSink& sink) {
            constexpr int kPiece = 64 * 1024;
            for (int at = 0; at < content.size(); at += kPiece) {
                if (!sink(content.constData() + at, std::min(kPiece, content.size() - at)))
                    return false;
            }
            return true;
        };
        QString error;
        if (writeFileAtomically(args.at(1), produce, &error))
            return 0;
        fprintf(stderr, "%s\n", qPrintable(error));
        return 20;
    }
    if (closeSignals) {
        if (args.at(1) == QLatin1String("early"))
            ::raise(SIGTERM);
        CloseSignal signal;
        if (args.at(1) != QLatin1String("unheard"))
            QObject::connect(&signal, &CloseSignal::requested, &app, [](int number) {
                std::printf("close %d\n", number);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        std::printf("listening\n");
        std::fflush(stdout);
        return app.exec();
    }
    return 100;
}
