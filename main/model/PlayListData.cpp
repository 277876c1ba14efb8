/*
 * Stores and loads play-list records through the archive's object writer and reader, passing the
 * record's class name and schema.
 */
#include "PlayListData.h"

#include "ArchiveObjects.h"

void StorePlayListData(ArchiveObjectWriter& archive, const CPlayListData* record)
{
    archive.writeObject(record, QByteArray(CPlayListData::className), CPlayListData::schema, nullptr);
}

std::shared_ptr<CPlayListData> LoadPlayListData(ArchiveObjectReader& archive)
{
    return archive.readObject<CPlayListData>(QByteArray(CPlayListData::className), CPlayListData::schema,
                                             nullptr);
}
