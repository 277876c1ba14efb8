/*
 * Removes Qt plugin, theme, style and input-method sources from the environment and the command
 * line, but only when the kernel marks the start secure through AT_SECURE, as for set-user-ID
 * programs. clearPluginSources has to run before Qt reads argv and the environment. It returns the
 * removed names joined by commas, or an empty string.
 */
#include "SecureStart.h"

#include <QStringList>

#include <cstdlib>
#include <cstring>

#include <sys/auxv.h>

namespace SecureStart {

bool secureExecution()
{
    return ::getauxval(AT_SECURE) != 0;
}

const char* const* pluginVariables()
{
    // Null-terminated, so callers walk the list until the null entry.
    static const char* const names[] = {
        "QT_PLUGIN_PATH",        "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_GENERIC_PLUGINS",
        "QT_QPA_PLATFORMTHEME",  "QT_QPA_PLATFORMTHEME_DEBUG",  "QT_IM_MODULE",
        "QT_XCB_GL_INTEGRATION", "QT_STYLE_OVERRIDE",           nullptr,
    };
    return names;
}

QString clearPluginSources(int& argc, char** argv)
{
    if (!secureExecution())
        return QString();
    QStringList removed;
    for (const char* const* name = pluginVariables(); *name; ++name) {
        if (std::getenv(*name)) {
            ::unsetenv(*name);
            removed << QString::fromLatin1(*name);
        }
    }
    // Qt reads these options from the arguments; each takes the next argument as its value.
    static const char* const options[] = {
        "-platformpluginpath", "--platformpluginpath", "-plugin", "--plugin",
        "-platformtheme",      "--platformtheme",      "-style",  "--style"};
    // Compacts argv in place: kept is the next free slot, starting just after the program name.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        bool drop = false;
        for (const char* option : options) {
            const std::size_t length = std::strlen(option);
            if (std::strcmp(argv[i], option) == 0) {
                drop = true;
                removed << QString::fromLocal8Bit(argv[i]);
                // Skips the value as well; if the option is the last argument, i passes argc and
                // the loop ends.
                ++i; // and its value
                break;
            }
            // The joined form, such as -style=fusion, is dropped whole, and only the option name
            // is reported.
            if (std::strncmp(argv[i], option, length) == 0 && argv[i][length] == '=') {
                drop = true;
                removed << QString::fromLocal8Bit(option);
                break;
            }
        }
        if (!drop)
            argv[kept++] = argv[i];
    }
    // argv is terminated again and argc shortened: "prog -style x -v" becomes "prog -v" with argc
    // 2.
    argv[kept] = nullptr;
    argc = kept;
    return removed.join(QLatin1String(", "));
}

} // namespace SecureStart
