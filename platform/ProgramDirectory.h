#pragma once

#include <QString>

// The folder of the running executable (its "program folder"), absolute, without
// a trailing separator. Every file a program keeps beside itself is found there.
// May be called from any thread.
QString programDirectory();
