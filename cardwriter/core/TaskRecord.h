#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// One card entry to write: a program and when it plays. Built on the dialog's thread
// before a write run starts and read by the run only.
struct TaskRecord
{
    int index = 0;            // position among the records, from 0
    std::uint8_t weekday = 0; // 0 by date, 1..7 Monday..Sunday
    QString path;             // program file
    QDateTime start;
    QDateTime end;
    std::uint8_t holiday = 0; // 1 for a holiday program
    std::uint8_t fade = 0;    // 1 when enhanced fade is wanted
};
