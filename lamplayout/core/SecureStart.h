#pragma once

#include <QString>

// Start-up in secure-execution mode (file capabilities, set-user-id): Qt's plug-in search
// variables and plug-in options come from whoever started the program and would load their
// code with its capabilities. Called first in main, before the application object exists.
namespace SecureStart {

// True when the kernel started the program in secure-execution mode.
bool secureExecution();

// The environment variables that make Qt load plug-ins from elsewhere than its own folder.
const char* const* pluginVariables();

// In secure-execution mode: unsets pluginVariables() and removes the plug-in path options
// ("-platformpluginpath <path>", "-plugin <name>") from the arguments, shortening argc.
// Returns the names of what it removed, for the log.
QString clearPluginSources(int& argc, char** argv);

} // namespace SecureStart
