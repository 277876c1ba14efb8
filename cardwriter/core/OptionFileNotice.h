#pragma once

#include <QString>

class OptionStore;

// What the card tool tells the operator at start when its option file could not be read:
// the file's name, why, and what became of it. Empty when the file was read or absent.
QString optionFileNotice(const OptionStore& store);
