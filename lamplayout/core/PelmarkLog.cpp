/*
 * Defines the program's logging categories; each shows warnings and worse until logging rules
 * enable lower levels.
 */
#include "PelmarkLog.h"

Q_LOGGING_CATEGORY(lcPelmarkOutput, "pelmark.output", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPelmarkLive, "pelmark.live", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPelmarkLampTypes, "pelmark.lamptypes", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPelmarkWindow, "pelmark.window", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPelmarkScene, "pelmark.scene", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPelmarkView, "pelmark.view", QtWarningMsg)
