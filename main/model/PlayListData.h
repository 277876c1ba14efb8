#pragma once

#include "WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class ArchiveObjectReader;
class ArchiveObjectWriter;

// A play-list record. Nothing in the program creates one; the document's list of them only
// decides whether closing asks to save. Archived, a record carries its class identity alone
// (StorePlayListData, LoadPlayListData).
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

// Stores `record` (null allowed) as an object of class "CPlayListData", schema 1: its class
// identity the first time, a reference to it after that, and none of its fields.
void StorePlayListData(ArchiveObjectWriter& archive, const CPlayListData* record);
// Loads a record stored so: a new record with its initial values (the stored identity carries
// no fields), the record loaded before that a reference names, or null. Raises ArchiveError
// for another class or schema and for bytes that end early.
std::shared_ptr<CPlayListData> LoadPlayListData(ArchiveObjectReader& archive);
