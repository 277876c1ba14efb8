#pragma once

#include <QByteArray>
#include <QtGlobal>

// Inflating gzip data (a compressed picture, an .svgz) within a bound on what it inflates
// to: the stream is inflated piece by piece and given up as soon as it would pass the bound,
// so that a few bytes that inflate to gigabytes take no more than the bound. Any thread.
namespace BoundedInflate {

enum class Status
{
    Inflated, // `bytes` holds the whole inflated data
    TooLarge, // it inflates to more than the bound
    Damaged,  // not gzip data, or cut short
};

struct Result
{
    Status status = Status::Damaged;
    QByteArray bytes; // the inflated data; empty unless Inflated
};

// Inflates `gzip` (one or more gzip members, one after the other) to at most `maxBytes`.
Result inflate(const QByteArray& gzip, qint64 maxBytes);

} // namespace BoundedInflate
