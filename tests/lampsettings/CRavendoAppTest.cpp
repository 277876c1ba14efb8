/*
 * Tests for how CRavendoApp reads and writes its lamp-type library, Light.dat, in a temporary
 * folder. Each test writes or omits the file, loads through the fixture, then checks the lamp
 * list, the load error text and the bytes left on disk. The cases cover a missing file, an empty
 * file, zero or negative counts, a saved round trip, truncation and a failed save.
 */
#include "CRavendoApp.h"
#include "GoldenBytes.h"
#include "RavendoTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RavendoLibrary : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Each call builds a new app on the test's folder, dropping the previous one, so a test can
    // rewrite Light.dat and load again; the IC names are set up before the lamp types are read.
    CRavendoApp& load()
    {
        m_app = std::make_unique<CRavendoApp>(m_dir.path());
        m_app->InitIcNames();
        m_app->LoadLights();
        return *m_app;
    }
    QString lightDat() const { return m_dir.filePath("Light.dat"); }

    QTemporaryDir m_dir;
    std::unique_ptr<CRavendoApp> m_app;
};

} // namespace

TEST_F(RavendoLibrary, WithoutAFileHoldsTheDefaultTypesAndWritesNothing)
{
    const CRavendoApp& app = load();
    EXPECT_EQ(app.icNames().size(), 100);
    EXPECT_EQ(app.FindIcIndex("TM1812"), 20);
    ASSERT_EQ(app.lights().size(), 2u);
    EXPECT_EQ(app.lights()[0].name, "TM1812");
    EXPECT_EQ(app.lights()[0].icNum, 20);
    EXPECT_EQ(app.lights()[0].pins, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(app.lights()[1].name, "DMX512");
    EXPECT_EQ(app.lights()[1].icNum, 5);
    EXPECT_EQ(app.lights()[1].pins, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_FALSE(QFile::exists(lightDat()));
}

TEST_F(RavendoLibrary, EmptyFileGivesDefaultsAndACountOfZeroOrBelowGivesNothing)
{
    writeFileBytes(lightDat(), {});
    EXPECT_EQ(load().lights(), defaultLights());

    EXPECT_TRUE(m_app->loadError().isEmpty());

    // The file holds only a four-byte count here, so the loader reads no records at all.
    for (int32_t n : {0, -3}) {
        writeFileBytes(lightDat(), GoldenBytes().i32(n).bytes());
        CRavendoApp& app = load();
        EXPECT_TRUE(app.lights().empty());
        // Not without a word: the operator hears which file holds no lamp type.
        EXPECT_TRUE(app.loadError().contains(lightDat())) << n;
        EXPECT_TRUE(app.loadError().contains(QString::number(n))) << app.loadError().toStdString();
        // Saving an empty library leaves the file as it is.
        EXPECT_TRUE(app.SaveLights().isEmpty());
        EXPECT_EQ(fileBytes(lightDat()), GoldenBytes().i32(n).bytes());
    }

    // A file of lamp types says nothing.
    writeFileBytes(lightDat(), LightDatCodec::encode(defaultLights()));
    EXPECT_TRUE(load().loadError().isEmpty());
}

TEST_F(RavendoLibrary, SavedLibraryReadsBackWithoutGreyBitsAndGamma)
{
    CRavendoApp& app = load();
    app.lights()[0].grayBit = 12;
    app.lights()[0].gammaValue = 2.2f;
    ASSERT_TRUE(app.SaveLights().isEmpty());
    // The two default lamp types, with their 12 and 3 pins, come to 186 bytes.
    EXPECT_EQ(fileBytes(lightDat()).size(), 186);

    const CRavendoApp& again = load();
    EXPECT_EQ(again.lights(), defaultLights()); // grayBit 8, gamma 1.0 again
}

TEST_F(RavendoLibrary, DamagedFileKeepsTheCompleteRecords)
{
    // Cutting the file to 150 bytes leaves the first record whole and the second one partly gone.
    writeFileBytes(lightDat(), LightDatCodec::encode(defaultLights()).left(150));
    const CRavendoApp& app = load();
    ASSERT_EQ(app.lights().size(), 1u);
    EXPECT_EQ(app.lights()[0], defaultLights()[0]);
}

TEST_F(RavendoLibrary, FailedSaveIsReportedAndTheLibraryKeepsTheChange)
{
    // A folder named Light.dat stands where the file would be written, so the save cannot succeed.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Light.dat")); // nothing can be written there
    CRavendoApp& app = load();
    app.lights().pop_back();
    EXPECT_FALSE(app.SaveLights().isEmpty());
    EXPECT_EQ(app.lights().size(), 1u);
}
