#include "RavendoExports.h"

#include "CRavendoApp.h"
#include "CSetLightDlg.h"
#include "LightsJson.h"
#include "QtPrompter.h"
#include "RavendoLog.h"
#include "RavendoMessages.h"

#include <QApplication>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstring>
#include <exception>
#include <memory>

#define RAVENDO_EXPORT __attribute__((visibility("default")))

namespace {

// Folder of this library's own file, where Light.dat lives.
QString GetModuleDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&GetModuleDirectory), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/');
}

// The plug-in's state, made on the first call of an export rather than by a global
// constructor: the host's loader runs no file work, and a failure is reported by the call
// that met it. A failed start-up is tried again on the next call.
CRavendoApp& theApp()
{
    static const std::unique_ptr<CRavendoApp> app = [] {
        auto made = std::make_unique<CRavendoApp>(GetModuleDirectory());
        made->InitIcNames();
        made->LoadLights();
        // Told once, by the call that read the file, when a host with widgets can show it.
        if (!made->loadError().isEmpty() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QtPrompter prompter;
            showRavendoMessage(prompter, made->loadError());
        }
        return made;
    }();
    return *app;
}

// No exception crosses the C boundary: it is logged and the export reports failure.
void logFailure(const char* exportName)
{
    try {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcRavendo) << exportName << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcRavendo) << exportName << "failed";
    }
}

} // namespace

extern "C" RAVENDO_EXPORT char* getJsonLights(void) noexcept
{
    try {
        const std::string text = LightsJson::BuildLightsJson(theApp().lights());
        if (text.empty())
            return nullptr;
        char* buffer = new char[text.size() + 1];
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return buffer;
    } catch (...) {
        logFailure("getJsonLights");
        return nullptr;
    }
}

extern "C" RAVENDO_EXPORT void freeJsonLights(char* json) noexcept
{
    delete[] json;
}

extern "C" RAVENDO_EXPORT int showSetLightDlg(void) noexcept
{
    try {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            qCWarning(lcRavendo) << "showSetLightDlg needs a Qt widget application in the host";
            return 0;
        }
        static QtPrompter prompter;
        CSetLightDlg dialog(theApp(), prompter, QApplication::activeWindow());
        dialog.exec();
        return 1;
    } catch (...) {
        logFailure("showSetLightDlg");
        return 0;
    }
}

#undef RAVENDO_EXPORT
