// Built into every test executable of the sanitizer presets, so the same
// suppressions hold when CTest discovers tests as when it runs them.
// Qt is not built with the sanitizers: its platform plugins and font caches
// live until exit, and its atomic reference counts look like races.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libharfbuzz\n"
           "leak:libglib\n"
           "leak:libQt5Gui\n"
           "leak:libqoffscreen\n"
           "leak:QOffscreenIntegration\n";
}

extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt5Core.so.5\n"
           "called_from_lib:libQt5Gui.so.5\n";
}
