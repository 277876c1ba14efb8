#pragma once

#include "BackgroundJob.h"
#include "ItemResources.h"
#include "PictureCache.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// Reads the pictures the output window shows as pages' backgrounds on a background job,
// never on the user-interface thread: a large picture takes a second or more to decode. The
// latest request wins: one made while another is read is read next, and a picture whose
// request was superseded or cancelled is never handed over. Made, used and destroyed on
// the user-interface thread, where `shown` runs.
class BackgroundPictureLoader
{
public:
    using Load = std::function<PictureCache::Picture(const QString&)>;
    using Shown = std::function<void(const PictureCache::Picture&)>;

    explicit BackgroundPictureLoader(Shown shown, Load load = ItemResources::pictureOverBlack);

    // Reads the picture at `path` and hands it to `shown` (also when there is none: its note
    // says why).
    void request(const QString& path);
    // Hands over nothing asked for so far.
    void cancel();

private:
    void startNext();

    const Shown m_shown;
    const Load m_load;
    std::optional<QString> m_pending; // asked for while another was read
    std::uint64_t m_latest = 0;       // the number of the latest request
    BackgroundJob m_job;              // last: gone before what its steps use
};
