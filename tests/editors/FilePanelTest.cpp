/*
 * Tests the file window's panel, which adds media files to the first window of page 0 through a
 * scripted open-files dialog and keeps its list widget in step with that window's items. The
 * FilePanel fixture reads the dialog's list texts and the items' file names, so each test can
 * compare the two after clicking Add, the move buttons or Delete. Refused files are named in a
 * message box that the scripted prompter must be told to answer. Selecting a row plays a preview,
 * and the tests read its record back through lastPreview().
 */
#include "PanelFixture.h"

#include "CProgramFileDlg.h"
#include "EffectFileFields.h"
#include "PngHeader.h"
#include "StandInFiles.h"

#include <QImage>
#include <QListWidget>
#include <QSlider>

namespace {

// Fixture for the file panel. Every helper reads page 0 and window 0, which is the window that
// addWindow creates first.
class FilePanel : public PanelFixture
{
protected:
    // Saves an 8 x 8 red BMP in the test's temporary folder and returns its path. The file is
    // real, so the panel takes it as a picture.
    QString picture(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "BMP");
        return path;
    }
    // The cast holds only because the panel registered for KindFile is a CProgramFileDlg; a test
    // must call addWindow(KindFile) first.
    CProgramFileDlg& panel() { return *static_cast<CProgramFileDlg*>(panels->windowPanel(KindFile)); }
    // Returns the list widget's row texts in order. A missing file's row carries a suffix, so
    // these texts can differ from the items' names.
    QStringList entries()
    {
        QStringList texts;
        for (int i = 0; i < panel().fileList()->count(); ++i)
            texts << panel().fileList()->item(i)->text();
        return texts;
    }
    // Returns the file names, without folders, of the items in window 0. These are compared
    // against entries() to show that the list and the program agree.
    QStringList itemPaths()
    {
        QStringList paths;
        for (int i = 0; i < view.program().GetItemCount(0, 0); ++i)
            paths << QFileInfo(item(0, i).strPath).fileName();
        return paths;
    }
    // `refusal`: one of the files is refused, which the operator is told.
    void addFiles(const QStringList& paths, bool refusal = false)
    {
        // The answers are queued before the click that asks for them. TearDown expects every
        // queued answer to be used, so passing `refusal` when nothing is refused also fails the
        // test.
        prompter.answerOpenFiles(paths);
        if (refusal)
            prompter.answerMessage(MessageAnswer::Ok);
        panel().control<QPushButton>(CProgramFileDlg::IDC_ADD)->click();
    }
};

TEST_F(FilePanel, AddsOnlyWhatTheMediaLayerCanOpen)
{
    addWindow(KindFile);
    const QString a = picture(QStringLiteral("a.bmp"));
    const QString effect = file(QStringLiteral("show.eff"), QByteArray(64, '\0'));
    const QString fake = file(QStringLiteral("movie.avi"), "not a movie");
    // The same picture is given twice, so duplicates are kept. The fake AVI sits between good
    // files, which shows that the files that follow it are still added.
    addFiles({a, fake, effect, a}, true);
    // Order is kept and only the fake movie is dropped, even though the effect file holds nothing
    // but 64 zero bytes.
    EXPECT_EQ(itemPaths(), (QStringList{"a.bmp", "show.eff", "a.bmp"}));
    EXPECT_EQ(entries(), itemPaths());
    // Two prompts are shown, and the last one names the refused file.
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_TRUE(prompter.shown().back().text.contains(QStringLiteral("movie.avi")));
    EXPECT_EQ(item(0, 0).nFileType, FileTypePicture);
    // A successful add ends by telling the host that the program changed.
    EXPECT_EQ(calls.back(), "programChanged");
    // A cancelled dialog adds nothing but still marks the program changed.
    calls.clear();
    // A nullopt answer stands for a cancelled open-files dialog.
    prompter.answerOpenFiles(std::nullopt);
    panel().control<QPushButton>(CProgramFileDlg::IDC_ADD)->click();
    EXPECT_EQ(calls, std::vector<std::string>{"programChanged"});
}

// A picture plays as a picture whatever its name says; a file that is nothing the window
// plays is refused by name.
TEST_F(FilePanel, PicturesArePicturesByWhatTheyAreAndTheRestIsRefusedByName)
{
    addWindow(KindFile);
    // Writes a picture in `format` under any name, so the name and the contents can disagree.
    const auto pictureAs = [this](const QString& name, const char* format) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QString path = m_dir.filePath(name);
        image.save(path, format);
        return path;
    };
    // JPEG is saved under .jpeg, PNG under no extension and under .dat, and TIFF under both .tif
    // and .tiff.
    const QStringList added{
        pictureAs(QStringLiteral("photo.jpeg"), "JPG"), pictureAs(QStringLiteral("shot.png"), "PNG"),
        pictureAs(QStringLiteral("holiday"), "PNG"),    pictureAs(QStringLiteral("scan.dat"), "PNG"),
        pictureAs(QStringLiteral("scan.tif"), "TIFF"),  pictureAs(QStringLiteral("page.tiff"), "TIFF")};
    const QString notes = file(QStringLiteral("notes.txt"), "plain words, no picture");
    const QString broken = file(QStringLiteral("broken.jpg"), "not a picture at all");
    // The two refused files fall between accepted ones, and the single refusal is answered once.
    addFiles({added[0], notes, added[1], added[2], broken, added[3], added[4], added[5]}, true);
    EXPECT_EQ(itemPaths(),
              (QStringList{"photo.jpeg", "shot.png", "holiday", "scan.dat", "scan.tif", "page.tiff"}));
    for (int i = 0; i < view.program().GetItemCount(0, 0); ++i)
        EXPECT_EQ(item(0, i).nFileType, FileTypePicture) << i;
    // The last message names both refused files, so the refusals are gathered into one box.
    const QString refusal = prompter.shown().back().text;
    EXPECT_TRUE(refusal.contains(QStringLiteral("notes.txt"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("broken.jpg"))) << refusal.toStdString();

    // Selected, each shows as a picture in the text player.
    for (int i = 0; i < panel().fileList()->count(); ++i) {
        panel().fileList()->setCurrentRow(i);
        // Kind 1 is the text player, which shows the pictures.
        EXPECT_EQ(lastPreview().kind, 1) << i;
        // A nonzero hPicture shows that the picture was loaded into the preview record.
        EXPECT_NE(lastPreview().record.effectBlock.hPicture, 0u) << i;
    }
}

// Only what plays is added: a picture whose header asks for more pixels than an output may
// need, an effect file beyond the player's bound, and a FIFO or a device in a medium's place
// are refused by name at once, and the window keeps what it had.
TEST_F(FilePanel, APictureOrAnEffectThePlayerWouldRefuseAndAFifoAreRefusedByName)
{
    addWindow(KindFile);
    const QString kept = picture(QStringLiteral("kept.bmp"));
    // Adds one good file first, so the test can check that the failed batch below leaves it alone.
    addFiles({kept});
    // Holds only a PNG header that declares 30000 x 30000 pixels. The refusal therefore rests on
    // the declared size.
    const QString huge = file(QStringLiteral("huge.png"), pngHeaderOnly(30000, 30000));
    // The same header under a .dat name shows that the size check follows the contents and not the
    // extension.
    const QString hugeUnderAnotherName = file(QStringLiteral("huge.dat"), pngHeaderOnly(30000, 30000));
    const QString effect = m_dir.filePath(QStringLiteral("large.eff"));
    // The sparse file is one byte past kMaxEffectFileBytes, so it takes the file's size without
    // writing its bytes.
    ASSERT_TRUE(makeSparseFile(effect, kMaxEffectFileBytes + 1));
    const QString fifo = m_dir.filePath(QStringLiteral("clip.avi"));
    // A FIFO named like a video, and below it one named like a picture, stand where a regular file
    // is expected.
    ASSERT_TRUE(makeFifo(fifo));
    const QString fifoPicture = m_dir.filePath(QStringLiteral("still.png"));
    ASSERT_TRUE(makeFifo(fifoPicture));
    // /dev/zero is a device, not a regular file, and is refused by name like the others.
    const QStringList refused{huge, hugeUnderAnotherName, effect,
                              fifo, fifoPicture,          QStringLiteral("/dev/zero")};
    addFiles(refused, true);
    // The whole batch is refused, and only the file added earlier remains.
    EXPECT_EQ(itemPaths(), QStringList{"kept.bmp"});
    EXPECT_EQ(entries(), itemPaths());
    const QString said = prompter.shown().back().text;
    for (const QString& path : refused)
        EXPECT_TRUE(said.contains(QFileInfo(path).fileName()))
            << path.toStdString() << ": " << said.toStdString();
}

// Every extension the panels' picture filters offer names a picture, TIFF by both its names.
TEST_F(FilePanel, EveryPictureTheFiltersOfferIsAPictureByItsName)
{
    // The pictures' pair: the third of the media files' filter, the first of the pictures'.
    const QString media =
        GetLanguageString(QStringLiteral("IS_ALLMEDIAFILEFROM")).split(QLatin1Char('|')).value(5);
    // Field 1 of the picture filter holds its patterns; field 0 is its description.
    const QString pictures =
        GetLanguageString(QStringLiteral("IS_PICTUREFORM")).split(QLatin1Char('|')).value(1);
    // Each pattern list must start with *.bmp and list both TIFF spellings.
    for (const QString& patterns : {media, pictures}) {
        ASSERT_TRUE(patterns.startsWith(QStringLiteral("*.bmp"))) << patterns.toStdString();
        const QStringList listed = patterns.split(QLatin1Char(';'));
        EXPECT_TRUE(listed.contains(QStringLiteral("*.tif")) && listed.contains(QStringLiteral("*.tiff")))
            << patterns.toStdString();
        // Each pattern becomes a file name by putting "x" in place of the "*". For example,
        // "*.tiff" becomes "x.tiff", which must map to FileTypePicture.
        for (const QString& pattern : patterns.split(QLatin1Char(';')))
            EXPECT_EQ(CProgramData::FileTypeOfPath(QStringLiteral("x") + pattern.mid(1)), FileTypePicture)
                << pattern.toStdString();
    }
}

TEST_F(FilePanel, ListOperationsMoveTheItemsAsTheListShows)
{
    addWindow(KindFile);
    addFiles({picture(QStringLiteral("a.bmp")), picture(QStringLiteral("b.bmp")),
              picture(QStringLiteral("c.bmp"))});
    QListWidget* list = panel().fileList();
    // Up on row 0 must leave the order as it is.
    list->setCurrentRow(0);
    panel().OnUp(); // the first entry cannot go up
    EXPECT_EQ(itemPaths(), (QStringList{"a.bmp", "b.bmp", "c.bmp"}));
    // a moves from row 0 to row 1, and the selection follows it.
    panel().OnDown();
    EXPECT_EQ(itemPaths(), (QStringList{"b.bmp", "a.bmp", "c.bmp"}));
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(2);
    // Row 2 is c, which is last, so Down does nothing. Up then moves c to row 1: b, c, a.
    panel().OnDown(); // the last entry cannot go down
    panel().OnUp();
    EXPECT_EQ(itemPaths(), (QStringList{"b.bmp", "c.bmp", "a.bmp"}));
    EXPECT_EQ(entries(), itemPaths());
    // The selection followed c to row 1, so Delete removes c and leaves b, a.
    panel().OnDelete();
    EXPECT_EQ(itemPaths(), (QStringList{"b.bmp", "a.bmp"}));
    EXPECT_EQ(entries(), itemPaths());
    // With no row selected, Delete must touch nothing.
    list->setCurrentRow(-1);
    panel().OnDelete(); // no selection: nothing
    EXPECT_EQ(itemPaths().size(), 2);
}

TEST_F(FilePanel, APictureIsEditedAndPreviewedWithItsEffects)
{
    addWindow(KindFile);
    addFiles({picture(QStringLiteral("a.bmp"))});
    // Taken before any selection, so the test can show that selecting alone stores nothing.
    const PLAYITEMINFO added = item();
    panel().fileList()->setCurrentRow(0);
    EXPECT_TRUE(panel().control<QComboBox>(CProgramFileDlg::IDC_ENTRANCE)->isVisibleTo(&panel()));
    // Object name 1380 is the volume slider. A picture has no volume, so the slider is hidden.
    EXPECT_FALSE(panel().findChild<QSlider*>(QStringLiteral("1380"))->isVisibleTo(&panel()));
    EXPECT_EQ(item().nEffectParam, added.nEffectParam) << "selecting the file stored it";
    // Exit list position 10 is the fade-out.
    choose(panel().control<QComboBox>(CProgramFileDlg::IDC_EXIT), 10); // "IS_FADE_OUT"
    // A store made through the panel sets nEffectParam to 1, a value that selection alone left
    // unchanged.
    EXPECT_EQ(item().nEffectParam, 1);
    choose(panel().control<QComboBox>(CProgramFileDlg::IDC_ENTRANCE), 43);
    type(panel().control<QLineEdit>(CProgramFileDlg::IDC_SPEED), QStringLiteral("12"));
    type(panel().control<QLineEdit>(CProgramFileDlg::IDC_STAY), QStringLiteral("50"));
    const PLAYITEMINFO saved = item();
    EXPECT_EQ(saved.nExitEffect, 10);
    EXPECT_EQ(saved.nEffect, 43);
    EXPECT_EQ(saved.nSpeed, 12);
    EXPECT_EQ(saved.nStayTime, 50);
    const WINDOWATTRIBUTE& record = lastPreview().record;
    EXPECT_EQ(lastPreview().kind, 1);
    // The preview record carries 4000 plus the list position: exit 10 becomes 4010, and entrance
    // 43 becomes 4043.
    EXPECT_EQ(record.effectBlock.nExitEffect, 4010);
    EXPECT_EQ(record.effectBlock.nEffect, 4043);
    EXPECT_EQ(record.effectBlock.nPictureMode, 1);
    EXPECT_EQ(record.effectBlock.bBackPicture, 1);
    EXPECT_EQ(record.effectBlock.nItemParam, 1);
    // The stay time typed as 50 reaches the preview unchanged.
    EXPECT_EQ(record.effectBlock.nStay, 50);
    EXPECT_NE(record.effectBlock.hPicture, 0u);
}

TEST_F(FilePanel, AnEffectFilePlaysInTheTextPlayerWithItsVolumeShown)
{
    addWindow(KindFile);
    // 64 zero bytes are enough for an effect file to be added.
    addFiles({file(QStringLiteral("show.eff"), QByteArray(64, '\0'))});
    panel().fileList()->setCurrentRow(0);
    // An effect file hides the entrance list and shows the volume slider.
    EXPECT_FALSE(panel().control<QComboBox>(CProgramFileDlg::IDC_ENTRANCE)->isVisibleTo(&panel()));
    EXPECT_TRUE(panel().findChild<QSlider*>(QStringLiteral("1380"))->isVisibleTo(&panel()));
    // The preview uses effect 4200 and speed 60 for any effect file, whatever its item stores.
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4200);
    EXPECT_EQ(lastPreview().record.effectBlock.nSpeed, 60);
    // Moving the slider stores the volume and mirrors it in the number edit.
    panel().findChild<QSlider*>(QStringLiteral("1380"))->setValue(40);
    EXPECT_EQ(item().nVolume, 40);
    EXPECT_EQ(panel().control<QLineEdit>(CProgramFileDlg::IDC_VOLUME_NUMBER)->text(), QStringLiteral("40"));
}

// Selecting a file in the list shows its settings and its preview and changes no item: the
// effect file does not take the effects and speed the picture before it showed.
TEST_F(FilePanel, SelectingAFileShowsItAndChangesNoItem)
{
    addWindow(KindFile);
    addFiles({picture(QStringLiteral("a.bmp")), file(QStringLiteral("show.eff"), QByteArray(64, '\0'))});
    // The items are edited directly, not through the panel, so the panel has stored nothing yet.
    editItem(0, 0, [](PLAYITEMINFO& item) {
        item.nEffect = 43;
        item.nExitEffect = 10;
        item.nSpeed = 12;
        item.nEffectParam = 0;
    });
    editItem(0, 1, [](PLAYITEMINFO& item) {
        item.nEffect = 5;
        item.nExitEffect = 2;
        item.nSpeed = 33;
        item.nEffectParam = 0;
    });
    const PLAYITEMINFO picture = item(0, 0);
    const PLAYITEMINFO effect = item(0, 1);
    panel().fileList()->setCurrentRow(0);
    EXPECT_EQ(panel().control<QComboBox>(CProgramFileDlg::IDC_ENTRANCE)->currentIndex(), 43);
    // The picture previews with its own entrance effect: 43 becomes 4043.
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4043);
    panel().fileList()->setCurrentRow(1);
    // The effect file previews with 4200, not the 5 it stores and not the picture's 43.
    EXPECT_EQ(lastPreview().record.effectBlock.nEffect, 4200);
    // Both items must still hold the values set above after both selections.
    for (const auto& [index, before] : {std::pair<int, PLAYITEMINFO>(0, picture), {1, effect}}) {
        SCOPED_TRACE(index);
        const PLAYITEMINFO now = item(0, index);
        EXPECT_EQ(now.nEffect, before.nEffect);
        EXPECT_EQ(now.nExitEffect, before.nExitEffect);
        EXPECT_EQ(now.nSpeed, before.nSpeed);
        EXPECT_EQ(now.nEffectParam, before.nEffectParam);
    }
}

TEST_F(FilePanel, AVanishedFileIsShownAsMissingAndKept)
{
    addWindow(KindFile);
    const QString b = picture(QStringLiteral("b.bmp"));
    addFiles({picture(QStringLiteral("a.bmp")), b});
    // b is deleted from disk after it was added, so its item still points at it.
    QFile::remove(b);
    // Selecting the page and then the window again reloads the panel, which rebuilds the list.
    view.SelectTreeItem(0, -1);
    view.SelectTreeItem(0, 0);
    // The missing file keeps its row, with a space and the missing-file text after its name.
    EXPECT_EQ(entries(),
              (QStringList{"a.bmp", "b.bmp " + GetLanguageString(QStringLiteral("IS_FILEMISSING"))}));
    // The item itself stays in the program.
    EXPECT_EQ(view.program().GetItemCount(0, 0), 2);
    // Show path rebuilds the list with whole paths and clears the selection.
    panel().fileList()->setCurrentRow(0);
    // Once the box is clicked, row 0 shows the full path.
    panel().control<QCheckBox>(CProgramFileDlg::IDC_SHOWPATH)->click();
    EXPECT_EQ(panel().fileList()->item(0)->text(), m_dir.filePath(QStringLiteral("a.bmp")));
    EXPECT_EQ(panel().fileList()->currentRow(), -1);
}

} // namespace
