#pragma once

#include <QByteArray>

// An empty OpenDocument text (.odt) whose page has the given size and the same margin on
// all four sides, all in points: what the word processor opens as a new document laid out
// for the LED screen. Pure; any thread.
namespace OdtPageDocument {

QByteArray bytes(double widthPt, double heightPt, double marginPt);

} // namespace OdtPageDocument
