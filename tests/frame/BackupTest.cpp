/*
 * Drives the frame's one-key backup and restore through its password prompt, the copy of area.cfg,
 * auto.pro and chl.cfg into the Backup folder, failed copies, and a restore that needs net.cfg too
 * and takes effect at the next start. Each test queues the prompter's answers in the order the
 * frame will ask, a text for the password and then a message answer, before calling a handler. The
 * prompter's shown() list records every prompt and message, so its last entry is the outcome.
 */
#include "CInputPasswordDlg.h"
#include "ConfigBackup.h"
#include "FileModes.h"
#include "FrameTestSupport.h"
#include "OptionStore.h"
#include "RWRegistry.h"

#include <QDir>

namespace {

// Each test starts with a running frame and the three files a backup copies.
class Backup : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        start();
        writeFile(folder() + QStringLiteral("area.cfg"), "area one");
        // Eight bytes with a zero inside: the explicit length keeps what follows the zero, so the
        // copies are compared byte for byte past it.
        writeFile(folder() + QStringLiteral("auto.pro"), QByteArray("auto\0one", 8));
        writeFile(folder() + QStringLiteral("chl.cfg"), "chl one");
    }
    QString backup(const char* name) const
    {
        return folder() + QStringLiteral("Backup/") + QLatin1String(name);
    }
    // The texts of every prompt and message in the order shown, so last() is the final message.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& shown : m_prompter->shown())
            texts << shown.text;
        return texts;
    }
};

// accepts() compares the whole text, so a trailing space or a prefix of the password is refused.
TEST_F(Backup, PasswordMustMatchExactlyAndAWrongOneKeepsThePromptOpen)
{
    CInputPasswordDlg lock(*m_prompter, OptionStore::instance());
    EXPECT_TRUE(lock.accepts(QStringLiteral("639")));
    EXPECT_FALSE(lock.accepts(QStringLiteral("639 ")));
    EXPECT_FALSE(lock.accepts(QStringLiteral("63")));

    // Both answers are queued at once: the wrong one brings the prompt back with the caption
    // "Wrong password", and the right one ends DoModal with IDOK, giving two prompts shown.
    m_prompter->answerText(QStringLiteral("639 "));
    m_prompter->answerText(QStringLiteral("639"));
    EXPECT_EQ(lock.DoModal(), CInputPasswordDlg::IDOK);
    const auto shown = m_prompter->shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Password")); // translated by its dialog id
    EXPECT_EQ(shown[1].caption, QStringLiteral("Wrong password"));

    // The password is a setting: a stored digest replaces the default.
    OptionStore::instance().writeString(CInputPasswordDlg::key(), CInputPasswordDlg::valueName(),
                                        CInputPasswordDlg::digest(QStringLiteral("1234")));
    // Once a digest is stored, the default password no longer opens the lock.
    EXPECT_FALSE(lock.accepts(QStringLiteral("639")));
    EXPECT_TRUE(lock.accepts(QStringLiteral("1234")));
}

// A nullopt answer cancels the prompt: each handler shows only its password prompt, two in all,
// and neither creates the folder nor posts a close.
TEST_F(Backup, CancelledPasswordDoesNothing)
{
    m_prompter->answerText(std::nullopt);
    m_frame->OnOneKeyBackup();
    m_prompter->answerText(std::nullopt);
    m_frame->OnOneKeyRestore();
    EXPECT_FALSE(QDir(folder() + QStringLiteral("Backup")).exists());
    EXPECT_EQ(m_prompter->shown().size(), 2u);
    EXPECT_EQ(m_window.closePosts, 0);
}

// A Backup folder already holding an upper-case .RTF file, an unrelated text file and an old
// area.cfg.
TEST_F(Backup, BackupReplacesTheCopiesAndOnlyRemovesRichTextFiles)
{
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Backup")));
    writeFile(backup("notes.RTF"), "{\\rtf1}");
    writeFile(backup("a.txt"), "kept");
    writeFile(backup("area.cfg"), "old area");
    m_prompter->answerText(QStringLiteral("639"));
    m_prompter->answerMessage(MessageAnswer::Ok);
    m_frame->OnOneKeyBackup();
    EXPECT_EQ(shownTexts().last(), QStringLiteral("Backup finished."));
    // The .RTF file goes despite its upper-case extension, while a.txt is kept untouched.
    EXPECT_FALSE(QFile::exists(backup("notes.RTF")));
    EXPECT_EQ(readFile(backup("a.txt")), QByteArray("kept"));
    EXPECT_EQ(readFile(backup("area.cfg")), QByteArray("area one"));
    EXPECT_EQ(readFile(backup("auto.pro")), QByteArray("auto\0one", 8));
    EXPECT_EQ(readFile(backup("chl.cfg")), QByteArray("chl one"));
}

// A backup that fails (a fresh installation has no area.cfg yet; auto.pro, the second file,
// is missing) names the file, and leaves the Backup folder as it was: none when there was none,
// else the previous backup whole, .rtf files included, which the restore still finds.
TEST_F(Backup, AFailedBackupNamesTheFileAndLeavesThePreviousBackupAsItWas)
{
    // Four cases, each of the two missing files with and without a previous backup; the folder is
    // removed and both files rewritten every round so no case carries into the next.
    for (const char* missing : {"area.cfg", "auto.pro"}) {
        for (const bool previous : {false, true}) {
            SCOPED_TRACE(std::string(missing) + (previous ? " over a previous backup" : " as the first"));
            QDir(folder() + QStringLiteral("Backup")).removeRecursively();
            if (previous) {
                ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Backup")));
                for (const char* name : {"area.cfg", "auto.pro", "chl.cfg", "net.cfg", "notes.rtf"})
                    writeFile(backup(name), QByteArray("previous ") + name);
            }
            writeFile(folder() + QStringLiteral("area.cfg"), "area one");
            writeFile(folder() + QStringLiteral("auto.pro"), QByteArray("auto\0one", 8));
            QFile::remove(folder() + QLatin1String(missing));
            m_prompter->answerText(QStringLiteral("639"));
            m_prompter->answerMessage(MessageAnswer::Ok);
            m_frame->OnOneKeyBackup();
            EXPECT_TRUE(
                shownTexts().last().startsWith(QStringLiteral("Backup failed: %1 is missing").arg(missing)))
                << shownTexts().last().toStdString();
            // The folder exists afterwards only where a previous backup made it.
            EXPECT_EQ(QDir(folder() + QStringLiteral("Backup")).exists(), previous);
            if (previous) {
                for (const char* name : {"area.cfg", "auto.pro", "chl.cfg", "net.cfg", "notes.rtf"})
                    EXPECT_EQ(readFile(backup(name)), QByteArray("previous ") + name) << name;
                // The restore reaches its question, taking the queued No, only because the
                // previous backup, net.cfg included, is still whole.
                m_prompter->answerText(QStringLiteral("639"));
                m_prompter->answerMessage(MessageAnswer::No);
                m_frame->OnOneKeyRestore();
                EXPECT_EQ(m_prompter->unansweredCount(), 0u) << "the restore asks to go on";
            }
        }
    }
}

// A backup copies only three files, so the restore finds no net.cfg and reports an incomplete
// backup.
TEST_F(Backup, RestoreNeedsEveryFileAndItsQuestionAnswered)
{
    m_prompter->answerText(QStringLiteral("639"));
    m_prompter->answerMessage(MessageAnswer::Ok);
    m_frame->OnOneKeyBackup();

    // No net.cfg in the Backup folder.
    m_prompter->answerText(QStringLiteral("639"));
    m_prompter->answerMessage(MessageAnswer::Ok);
    m_frame->OnOneKeyRestore();
    EXPECT_EQ(shownTexts().last(), QStringLiteral("No complete backup was found."));

    writeFile(backup("net.cfg"), "net");
    m_prompter->answerText(QStringLiteral("639"));
    // With net.cfg in place the restore asks; a No leaves the restore flag at 0 and posts no
    // close.
    m_prompter->answerMessage(MessageAnswer::No);
    m_frame->OnOneKeyRestore();
    BOOL restore = 0;
    CRWRegistry::GetRestore(restore);
    EXPECT_EQ(restore, 0);
    EXPECT_EQ(m_window.closePosts, 0);
}

TEST_F(Backup, BackupThenRestoreBringsTheFilesBackAtTheNextStart)
{
    m_prompter->answerText(QStringLiteral("639"));
    m_prompter->answerMessage(MessageAnswer::Ok);
    m_frame->OnOneKeyBackup();
    writeFile(backup("net.cfg"), "net");

    m_prompter->answerText(QStringLiteral("639"));
    // Yes sets the restore flag, posts exactly one close and marks the close as the application's
    // own.
    m_prompter->answerMessage(MessageAnswer::Yes);
    m_frame->OnOneKeyRestore();
    EXPECT_EQ(m_window.closePosts, 1);
    EXPECT_EQ(m_app->m_bSelfClose, 1);
    // The close that follows asks nothing and still writes the automatic program.
    ASSERT_TRUE(m_frame->OnClose());
    EXPECT_EQ(m_prompter->unansweredCount(), 0u);
    stop();

    // The files change before the next start; it copies the backup back.
    writeFile(folder() + QStringLiteral("area.cfg"), "area two");
    writeFile(folder() + QStringLiteral("chl.cfg"), "chl two");
    writeFile(folder() + QStringLiteral("auto.pro"), "auto two");
    start();
    EXPECT_EQ(readFile(folder() + QStringLiteral("area.cfg")), QByteArray("area one"));
    EXPECT_EQ(readFile(folder() + QStringLiteral("auto.pro")), QByteArray("auto\0one", 8));
    EXPECT_EQ(readFile(folder() + QStringLiteral("chl.cfg")), QByteArray("chl one"));
    // Starts at 1, so reading 0 shows the start cleared the stored flag after copying.
    BOOL restore = 1;
    CRWRegistry::GetRestore(restore);
    EXPECT_EQ(restore, 0);
}

// A program of the operator's alone (auto.pro 0600) stays the operator's alone through the
// backup and the restore, though the files it replaces were open to all.
TEST_F(Backup, TheBackupAndTheRestoreGrantNoMoreThanTheFilesTheyCopy)
{
    // The live auto.pro is the operator's alone, while the older backup copy it replaces is open
    // to all.
    ASSERT_TRUE(setFilePermissions(folder() + QStringLiteral("auto.pro"), 0600));
    ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("Backup")));
    writeFile(backup("auto.pro"), "an older program");
    ASSERT_TRUE(setFilePermissions(backup("auto.pro"), 0644));
    m_prompter->answerText(QStringLiteral("639"));
    m_prompter->answerMessage(MessageAnswer::Ok);
    m_frame->OnOneKeyBackup();
    EXPECT_EQ(readFile(backup("auto.pro")), QByteArray("auto\0one", 8));
    // The copy takes the source's 0600 rather than keeping the 0644 of the file it replaced.
    EXPECT_EQ(filePermissions(backup("auto.pro")), mode_t(0600));

    writeFile(backup("net.cfg"), "net");
    m_prompter->answerText(QStringLiteral("639"));
    m_prompter->answerMessage(MessageAnswer::Yes);
    m_frame->OnOneKeyRestore();
    ASSERT_TRUE(m_frame->OnClose());
    stop();
    writeFile(folder() + QStringLiteral("auto.pro"), "auto two");
    ASSERT_TRUE(setFilePermissions(folder() + QStringLiteral("auto.pro"), 0644));
    start();
    EXPECT_EQ(readFile(folder() + QStringLiteral("auto.pro")), QByteArray("auto\0one", 8));
    // After the restore at the next start, the live file is back to 0600 though it had been set to
    // 0644.
    EXPECT_EQ(filePermissions(folder() + QStringLiteral("auto.pro")), mode_t(0600));
}

} // namespace
