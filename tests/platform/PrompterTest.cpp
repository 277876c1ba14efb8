/*
 * Tests ScriptedPrompter and the Prompter front end. ScriptedPrompter answers prompts from a queue
 * scripted ahead of time and records each prompt it was shown. It reports any prompt that does not
 * match the script through the callback given to its constructor. The Prompter tests cover the
 * answers given when nothing is installed, routing through install, and filterFromPairs, which
 * turns '|'-separated description and pattern pairs into Qt filter strings.
 */
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

TEST(ScriptedPrompter, AnswersInOrderAndLogsWhatWasShown)
{
    // Any prompt the script does not expect fails the test through ADD_FAILURE.
    ScriptedPrompter prompter([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    prompter.answerMessage(MessageAnswer::Yes);
    prompter.answerOpenFiles(QStringList{QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.jpg")});
    prompter.answerColor(std::nullopt); // cancelled
    prompter.answerText(QStringLiteral("168"));

    // Answers are used in the order they were scripted, each by a prompt of the matching kind.
    EXPECT_EQ(prompter.message(QStringLiteral("Exit?"), QStringLiteral("Corvane"), MessageButtons::YesNo,
                               MessageIcon::Question),
              MessageAnswer::Yes);
    EXPECT_EQ(prompter.openFiles({}), (QStringList{QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.jpg")}));
    // The scripted nullopt makes chooseColor return an empty optional, as a cancelled dialog
    // would.
    EXPECT_FALSE(prompter.chooseColor(Qt::red));
    EXPECT_EQ(prompter.askText(QStringLiteral("Password"), QStringLiteral("Enter"), QString(), true),
              QStringLiteral("168"));

    // All four answers were used, and every prompt was logged with its text, buttons and kind.
    EXPECT_EQ(prompter.unansweredCount(), 0u);
    const auto shown = prompter.shown();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Exit?"));
    EXPECT_EQ(shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(shown[3].kind, ScriptedPrompter::Kind::Text);
}

TEST(ScriptedPrompter, AnUnexpectedPromptFailsAndIsDismissed)
{
    QStringList failures;
    ScriptedPrompter prompter([&](const QString& what) { failures << what; });

    // Nothing scripted: the box is reported and answered as closed.
    EXPECT_EQ(
        prompter.message(QStringLiteral("Save?"), QString(), MessageButtons::YesNoCancel, MessageIcon::None),
        MessageAnswer::Cancel);
    // The script expects a message box, a file dialog comes: reported, cancelled,
    // and the scripted answer stays for the box.
    prompter.answerMessage(MessageAnswer::Ok);
    EXPECT_FALSE(prompter.saveFile({QStringLiteral("Save as"), {}, {}, {}}));
    EXPECT_EQ(prompter.unansweredCount(), 1u);

    // One report names the unscripted box; the other names both the dialog that came and the box
    // the script expected.
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("Save?")));
    EXPECT_TRUE(failures[1].contains(QStringLiteral("save-file dialog")));
    EXPECT_TRUE(failures[1].contains(QStringLiteral("expects a message box")));
}

TEST(Prompter, WithoutAnInstalledPrompterEveryPromptIsDismissed)
{
    struct
    {
        MessageButtons buttons;
        MessageAnswer answer;
    } cases[] = {{MessageButtons::Ok, MessageAnswer::Ok},
                 {MessageButtons::OkCancel, MessageAnswer::Cancel},
                 {MessageButtons::YesNo, MessageAnswer::No},
                 {MessageButtons::YesNoCancel, MessageAnswer::Cancel}};
    // With no prompter installed, each box answers as if it were closed: Ok when Ok is the only
    // button, otherwise Cancel, or No when there is no Cancel.
    for (const auto& c : cases)
        EXPECT_EQ(Prompter::instance().message(QStringLiteral("t"), QStringLiteral("c"), c.buttons,
                                               MessageIcon::None),
                  c.answer);
    EXPECT_FALSE(Prompter::instance().openFile({}));

    ScriptedPrompter scripted([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    scripted.answerMessage(MessageAnswer::Yes);
    // Installing routes Prompter::instance() to the scripted prompter. Installing nullptr
    // afterwards restores the default, so later tests see no script.
    Prompter::install(&scripted);
    EXPECT_EQ(Prompter::instance().message({}, {}, MessageButtons::YesNo, MessageIcon::None),
              MessageAnswer::Yes);
    Prompter::install(nullptr);
}

// Pairs are separated by '|' and end with '||'. A ';' between patterns becomes a space, '*.*'
// becomes '*', and a pattern list already in the description is replaced by the pair's patterns,
// with one space before the parenthesis.
TEST(Prompter, FilterPairsBecomeQtFilters)
{
    // A description that shows its patterns shows them once.
    EXPECT_EQ(Prompter::filterFromPairs(QStringLiteral("RGB file(*.rgb)|*.rgb||")),
              QStringLiteral("RGB file (*.rgb)"));
    EXPECT_EQ(Prompter::filterFromPairs(QStringLiteral("Media|*.mp4;*.avi|All files (*.*)|*.*||")),
              QStringLiteral("Media (*.mp4 *.avi);;All files (*)"));
    EXPECT_EQ(Prompter::filterFromPairs(
                  QStringLiteral("Flash File( *.swf)|*.swf|Clips (*.mp4;*.avi)|*.mp4;*.avi||")),
              QStringLiteral("Flash File (*.swf);;Clips (*.mp4 *.avi)"));
    // Anything else in parentheses is part of the description.
    EXPECT_EQ(Prompter::filterFromPairs(QStringLiteral("Programs (old)|*.pro||")),
              QStringLiteral("Programs (old) (*.pro)"));
    EXPECT_EQ(Prompter::filterFromPairs(QString()), QString());
}
