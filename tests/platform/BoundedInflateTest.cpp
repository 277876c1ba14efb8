#include "BoundedInflate.h"
#include "GzipBytes.h"

#include <gtest/gtest.h>

using BoundedInflate::Status;

// Inflated whole within the bound (several members one after the other too); given up one
// byte beyond it; refused when it is not gzip data or is cut short.
TEST(BoundedInflate, InflatesWithinTheBoundOnly)
{
    const QByteArray text = QByteArray("<svg/>") + QByteArray(200000, 'x');
    const QByteArray gzip = gzipBytes(text);
    ASSERT_FALSE(gzip.isEmpty());
    const qint64 size = text.size();
    struct Case
    {
        const char* name;
        QByteArray input;
        qint64 bound;
        Status status;
        QByteArray inflated;
    };
    const Case cases[] = {
        {"at the bound", gzip, size, Status::Inflated, text},
        {"one byte over", gzip, size - 1, Status::TooLarge, QByteArray()},
        {"two members", gzip + gzipBytes("tail"), size + 4, Status::Inflated, text + "tail"},
        {"two members over", gzip + gzipBytes("tail"), size + 3, Status::TooLarge, QByteArray()},
        {"cut short", gzip.left(gzip.size() - 10), size, Status::Damaged, QByteArray()},
        {"not gzip", text, size, Status::Damaged, QByteArray()},
        {"empty", QByteArray(), size, Status::Damaged, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedInflate::Result result = BoundedInflate::inflate(c.input, c.bound);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.bytes, c.inflated);
    }
}
