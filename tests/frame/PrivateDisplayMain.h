#pragma once

#include <QString>

#include <functional>

class PrivateXServer;

// The main of the tests that run their application on a private X server of their own: the
// server starts before the application, which then connects to it. Without Xvfb the
// application runs offscreen and the tests skip.

// The server the application runs on; null when there is none.
PrivateXServer* privateDisplay();
// Why there is none.
QString privateDisplayMissing();
// Runs the application's events until `done` holds; false at a generous deadline.
bool runUntil(const std::function<bool()>& done);
