#pragma once

#include "WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A play-list record. Nothing in the program creates one; the document's list of them only
// decides whether closing asks to save. Archived, a record carries its class identity alone.
struct CPlayListData
{
    static constexpr const char* className = "CPlayListData";
    static constexpr std::uint16_t schema = 1;

    QString strName;
    RECT rcPlay;               // output-window coordinates
    std::int32_t nCurFile = 0; // index of the file being shown
    std::int32_t nTime = 30;   // still-picture countdown
    QStringList arrFiles;
};
