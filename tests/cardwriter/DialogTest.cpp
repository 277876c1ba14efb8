#include "CardFormatter.h"
#include "CardLayout.h"
#include "CloseOnSignal.h"
#include "DmxAddressDialog.h"
#include "LightDatCodec.h"
#include "OptionStore.h"
#include "PasswordDialog.h"
#include "QuickListDialog.h"
#include "RgbProgram.h"
#include "ScheduleDialog.h"
#include "SchedulePassword.h"
#include "ScriptedPrompter.h"
#include "TaskDialog.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include <gtest/gtest.h>

#include <thread>

namespace {

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompter::install(&m_prompter);
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        EXPECT_EQ(m_prompter.unansweredCount(), 0u) << "a scripted answer was not used";
        Prompter::install(nullptr);
    }

    // Texts of the message boxes shown so far.
    QStringList messages() const
    {
        QStringList out;
        for (const ScriptedPrompter::Shown& shown : m_prompter.shown()) {
            if (shown.kind == ScriptedPrompter::Kind::Message)
                out << shown.text;
        }
        return out;
    }

    template <typename T> static T* child(QWidget* parent, const char* name)
    {
        T* widget = parent->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QString program(const char* name, int frames) const
    {
        return TestProgram::oneLamp(frames).save(m_dir.filePath(QLatin1String(name)));
    }

    QString cardImage() const
    {
        const QString path = m_dir.filePath("card.img");
        TestCardImage().create(path, 22000);
        return path;
    }

    // Starts writing the schedule's tasks onto a new card image, the run's last message answered;
    // the image.
    QString startWrite(ScheduleDialog& dialog)
    {
        const QString image = cardImage();
        dialog.driveComboBox()->addImage(image);
        m_prompter.answerMessage(MessageAnswer::Ok);
        dialog.writeCard();
        return image;
    }

    static QByteArray sector(const QString& image, qint64 number)
    {
        QFile file(image);
        file.open(QIODevice::ReadOnly);
        file.seek(number * 512);
        return file.read(512);
    }

    ScriptedPrompter m_prompter{[](const QString& what) { ADD_FAILURE() << what.toStdString(); }};
    QTemporaryDir m_dir;
};

std::vector<RemovableDevice> noDevices()
{
    return {};
}

// The quick list with what it needs, on a machine without removable drives.
struct QuickListTool
{
    explicit QuickListTool(const QString& options) : store(options), password(store), dialog(dmx, password)
    {
        dialog.driveComboBox()->setLister(noDevices);
    }

    OptionStore store;
    SchedulePassword password;
    DmxSettings dmx;
    QuickListDialog dialog;
};

} // namespace

TEST_F(DialogTest, PasswordPromptComparesTheWholeText)
{
    OptionStore store(m_dir.filePath("options.json"));
    SchedulePassword password(store);
    PasswordDialog dialog(password);
    auto* edit = child<QLineEdit>(&dialog, "passwordEdit");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    for (const char* wrong : {"6390", " 639", ""}) {
        m_prompter.answerMessage(MessageAnswer::Ok);
        edit->setText(QLatin1String(wrong));
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << wrong;
    }
    EXPECT_EQ(messages(), (QStringList{"密码错误", "密码错误", "密码错误"}));
    edit->setText("257");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DialogTest, DmxAddressDialogStoresOnlyOnOk)
{
    DmxSettings settings;
    settings.chipIndex = 9; // outside the list
    {
        DmxAddressDialog dialog(settings);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DMX写砋"));
        EXPECT_EQ(child<QComboBox>(&dialog, "chipCombo")->currentIndex(), 0);
        EXPECT_EQ(child<QLineEdit>(&dialog, "firstAddressEdit")->text(), "1");
        EXPECT_EQ(child<QLineEdit>(&dialog, "stepEdit")->text(), "3");
        const struct
        {
            const char* first;
            const char* step;
        } refused[] = {
            {"0", "3"},
            {"65536", "3"},
            {"abc", "3"},
            {"86", "x"},
        };
        for (const auto& r : refused) {
            m_prompter.answerMessage(MessageAnswer::Ok);
            child<QLineEdit>(&dialog, "firstAddressEdit")->setText(QLatin1String(r.first));
            child<QLineEdit>(&dialog, "stepEdit")->setText(QLatin1String(r.step));
            dialog.accept();
            EXPECT_NE(dialog.result(), QDialog::Accepted) << r.first << " " << r.step;
        }
        EXPECT_EQ(settings.firstAddress, 1) << "nothing stored by a refused OK";
        child<QLineEdit>(&dialog, "firstAddressEdit")->setText("86");
        child<QLineEdit>(&dialog, "stepEdit")->setText("70000");
        child<QComboBox>(&dialog, "chipCombo")->setCurrentIndex(4);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(settings.firstAddress, 86);
    EXPECT_EQ(settings.step, 70000);
    EXPECT_EQ(settings.chipIndex, 4);
    {
        DmxAddressDialog dialog(settings);
        EXPECT_EQ(child<QLineEdit>(&dialog, "firstAddressEdit")->text(), "86")
            << "shows the last OK's values";
        EXPECT_EQ(child<QComboBox>(&dialog, "chipCombo")->currentText(), "Travune");
        child<QLineEdit>(&dialog, "firstAddressEdit")->setText("5");
        dialog.reject();
    }
    EXPECT_EQ(settings.firstAddress, 86) << "Cancel stores nothing";
}

TEST_F(DialogTest, TaskDialogModesAndChecks)
{
    TaskList list;
    TaskDetails existing;
    existing.path = program("a.rgb", 1);
    existing.start = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    existing.end = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
    list.insertByStart(existing);

    TaskDetails initial = existing;
    initial.start = QDateTime(QDate(2026, 3, 20), QTime(0, 0)); // starts at the other's end
    initial.end = QDateTime(QDate(2026, 3, 25), QTime(0, 0));
    TaskDialog dialog(list, initial, -1);
    auto* byWeekday = child<QRadioButton>(&dialog, "byWeekdayRadio");
    auto* holiday = child<QRadioButton>(&dialog, "holidayRadio");
    EXPECT_TRUE(child<QWidget>(&dialog, "startDate")->isEnabled());
    EXPECT_FALSE(child<QWidget>(&dialog, "day1")->isEnabled());

    byWeekday->setChecked(true);
    EXPECT_FALSE(child<QWidget>(&dialog, "startTime")->isEnabled());
    EXPECT_TRUE(child<QWidget>(&dialog, "weekStartTime")->isEnabled());
    EXPECT_TRUE(child<QWidget>(&dialog, "day7")->isEnabled());
    holiday->setChecked(true);
    EXPECT_TRUE(child<QRadioButton>(&dialog, "byDateRadio")->isChecked())
        << "a holiday program plays by date";
    byWeekday->setChecked(true);
    EXPECT_FALSE(byWeekday->isChecked());
    child<QRadioButton>(&dialog, "normalRadio")->setChecked(true);

    m_prompter.answerMessage(MessageAnswer::Ok);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages(), QStringList{"时间区域有交叉"});

    holiday->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "holiday programs may overlap";
    EXPECT_TRUE(dialog.task().holiday);
    EXPECT_EQ(dialog.task().start, initial.start);
}

// Digits typed over the whole of a date or time field (Ctrl+A, then the digits) fill its fields
// from the first on, as typing into one field does.
TEST_F(DialogTest, TaskDialogFieldsTakeDigitsTypedOverTheirWholeText)
{
    TaskList list;
    TaskDetails initial;
    initial.path = program("a.rgb", 1);
    initial.start = QDateTime(QDate(2026, 3, 10), QTime(9, 15, 0));
    initial.end = QDateTime(QDate(2026, 3, 20), QTime(18, 0, 0));
    TaskDialog dialog(list, initial, -1);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    const struct
    {
        const char* field;
        const char* typed;
    } cases[] = {
        {"startDate", "20261220"},
        {"startTime", "083000"},
        {"endDate", "20270105"},
        {"endTime", "235959"},
    };
    for (const auto& c : cases) {
        auto* edit = child<QDateTimeEdit>(&dialog, c.field);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QLatin1String(c.typed));
    }
    const auto shown = [](const QDateTime& t) { return t.toString(Qt::ISODate).toStdString(); };
    EXPECT_EQ(shown(dialog.task().start), "2026-12-20T08:30:00");
    EXPECT_EQ(shown(dialog.task().end), "2027-01-05T23:59:59");

    // Typing into one selected field is as it was.
    auto* start = child<QDateTimeEdit>(&dialog, "startDate");
    start->setSelectedSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(start, QStringLiteral("07"));
    EXPECT_EQ(shown(dialog.task().start), "2026-07-20T08:30:00");
}

// A date or time typed over a picker's whole text, as the picker shows it (with its separators),
// with single-digit fields each closed by its separator, or as digits alone, is the value typed,
// in every picker of the task dialog and whatever its display format. The edit leaves a field by
// itself once no further digit fits (2027 for the year, 3 for a month, 7 for an hour); the
// separator typed after it must not skip the next field.
TEST_F(DialogTest, TaskDialogPickersTakeDatesAndTimesTypedWithTheirSeparators)
{
    TaskList list;
    TaskDetails initial;
    initial.path = program("a.rgb", 1);
    initial.start = QDateTime(QDate(2026, 12, 20), QTime(18, 19, 20));
    initial.end = QDateTime(QDate(2026, 12, 21), QTime(18, 19, 20));
    TaskDialog dialog(list, initial, -1);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    const QDateTime typed(QDate(2027, 3, 9), QTime(7, 8, 9));
    // Fields that the edit does not leave by itself: only the separator moves on.
    const QDateTime open(QDate(2027, 1, 5), QTime(1, 2, 3));
    // Each field as the shortest number that the format's own letters (one letter each) give.
    const auto unpadded = [](QString format) {
        for (const char* wide : {"MM", "dd", "HH", "hh", "mm", "ss"})
            format.replace(QLatin1String(wide), QString(QLatin1Char(wide[0])));
        return format;
    };
    const auto digitsOf = [](const QString& text) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit())
                digits += c;
        }
        return digits;
    };
    const char* const pickers[] = {"startDate", "startTime",     "endDate",
                                   "endTime",   "weekStartTime", "weekEndTime"};
    for (const char* const format : {"", "dd/MM/yyyy", "hh.mm.ss"}) {
        for (const char* const name : pickers) {
            auto* edit = child<QDateTimeEdit>(&dialog, name);
            ASSERT_NE(edit, nullptr);
            const bool isDate = edit->displayedSections() & QDateTimeEdit::DateSections_Mask;
            if (*format) {
                // Another display format of the same kind of picker.
                if (isDate != QString::fromLatin1(format).contains(QLatin1Char('y')))
                    continue;
                edit->setDisplayFormat(QLatin1String(format));
            }
            child<QRadioButton>(&dialog,
                                QByteArray(name).startsWith("week") ? "byWeekdayRadio" : "byDateRadio")
                ->setChecked(true);
            ASSERT_TRUE(edit->isEnabled()) << name;
            const QString shown = edit->displayFormat();
            const struct
            {
                QString keys;
                QDateTime value;
            } cases[] = {
                {typed.toString(shown), typed},
                {typed.toString(unpadded(shown)), typed},
                {digitsOf(typed.toString(shown)), typed},
                {open.toString(unpadded(shown)), open},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(name) + " " + shown.toStdString() + ": " + c.keys.toStdString());
                edit->setDateTime(initial.start);
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, c.keys);
                // The operator goes on to another field: the edit takes what was typed.
                child<QLineEdit>(&dialog, "pathEdit")->setFocus();
                const auto iso = [](const auto& value) { return value.toString(Qt::ISODate).toStdString(); };
                if (isDate)
                    EXPECT_EQ(iso(edit->date()), iso(c.value.date())) << edit->text().toStdString();
                else
                    EXPECT_EQ(iso(edit->time()), iso(c.value.time())) << edit->text().toStdString();
            }
        }
    }
}

// Keys as a keyboard of one layout sends them: a character of the layout's shifted level comes
// between a press and a release of Shift, each a key event of its own (Shift pressed, the
// character with Shift, ..., Shift released), as the operator types it.
struct KeyboardLayout
{
    const char* name;
    const char* shifted; // the characters typed with Shift
};

void typeAsKeyboard(QWidget* edit, const QString& text, const KeyboardLayout& layout)
{
    bool shiftHeld = false;
    const auto send = [edit](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                             const QString& typed) {
        QKeyEvent event(type, key, modifiers, typed);
        QApplication::sendEvent(edit, &event);
    };
    const auto shift = [&](bool press) {
        send(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
             press ? Qt::NoModifier : Qt::ShiftModifier, QString());
        shiftHeld = press;
    };
    for (const QChar c : text) {
        const bool withShift = QString::fromLatin1(layout.shifted).contains(c);
        if (withShift != shiftHeld)
            shift(withShift);
        const Qt::KeyboardModifiers modifiers = withShift ? Qt::ShiftModifier : Qt::NoModifier;
        send(QEvent::KeyPress, c.unicode(), modifiers,
             QString(c)); // a printable ASCII character's key code is the character
        send(QEvent::KeyRelease, c.unicode(), modifiers, QString(c));
    }
    if (shiftHeld)
        shift(false);
}

// Dates and times typed over each picker's whole text (Ctrl+A) with the key events of a real
// keyboard, a Shift pressed and released around the ":" of a time (and around the digits of a
// layout that types them shifted), are the values typed, in all six pickers, and reach the card
// as typed: the schedule's cells and the task entries' BCD fields.
TEST_F(DialogTest, TimesTypedWithShiftedSeparatorsReachTheCardAsTyped)
{
    const KeyboardLayout layouts[] = {
        {"US", ":"},               // ":" is Shift+;
        {"AZERTY", "0123456789/"}, // digits are shifted, ":" and "-" are not
    };
    const QString show = program("show.rgb", 1);
    for (const KeyboardLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        DmxSettings dmx;
        ScheduleDialog schedule(dmx, m_dir.filePath("Light.dat"));
        schedule.driveComboBox()->setLister(noDevices);
        // The task dialog as the schedule opens it, typed into instead of run modally.
        // What the next task dialog is typed: each picker's keys, in order. The weekday pickers are
        // typed once the task is by weekday, on Mondays.
        std::vector<std::pair<const char*, const char*>> typed;
        schedule.setTaskEditor(
            [&](const TaskList& list, const TaskDetails& initial, int ownRow) -> std::optional<TaskDetails> {
                TaskDialog dialog(list, initial, ownRow);
                dialog.show();
                QApplication::setActiveWindow(&dialog);
                child<QLineEdit>(&dialog, "pathEdit")->setText(show);
                for (const auto& [name, keys] : typed) {
                    if (QByteArray(name).startsWith("week")) {
                        child<QRadioButton>(&dialog, "byWeekdayRadio")->setChecked(true);
                        child<QCheckBox>(&dialog, "day1")->setChecked(true);
                    }
                    auto* edit = child<QDateTimeEdit>(&dialog, name);
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    typeAsKeyboard(edit, QLatin1String(keys), layout);
                }
                child<QLineEdit>(&dialog, "pathEdit")->setFocus(); // the last picker takes its text
                dialog.accept();
                if (dialog.result() != QDialog::Accepted)
                    return std::nullopt;
                return dialog.task();
            });
        typed = {{"startDate", "2027-03-09"},
                 {"startTime", "07:08:09"},
                 {"endDate", "2027-03-10"},
                 {"endTime", "18:19:20"}};
        schedule.addTask();
        typed = {{"startDate", "2027-04-05"},
                 {"endDate", "2027-04-06"},
                 {"weekStartTime", "06:05:04"},
                 {"weekEndTime", "23:22:21"}};
        schedule.addTask();
        ASSERT_EQ(schedule.view()->topLevelItemCount(), 2) << messages().join('\n').toStdString();
        // Cells: "%d.%d.%d %d:%d:%d".
        EXPECT_EQ(schedule.view()->topLevelItem(0)->text(2), "2027.3.9 7:8:9");
        EXPECT_EQ(schedule.view()->topLevelItem(0)->text(3), "2027.3.10 18:19:20");
        EXPECT_EQ(schedule.view()->topLevelItem(1)->text(2), "2027.4.5 6:5:4");
        EXPECT_EQ(schedule.view()->topLevelItem(1)->text(3), "2027.4.6 23:22:21");

        QSignalSpy finished(&schedule, &CardToolDialog::writeFinished);
        const QString image = startWrite(schedule);
        ASSERT_TRUE(finished.wait(60000));
        ASSERT_TRUE(finished.at(0).at(0).toBool()) << messages().join('\n').toStdString();
        // Task entries from byte 26 of the header, 32 bytes each; bytes 3 - 13: start month, day,
        // weekday, start hour, minute, second, end month, day, hour, minute, second, all BCD.
        const QByteArray header = sector(image, 20000);
        const auto entryTimes = [&header](int entry) {
            return header.mid(26 + 32 * entry + 3, 11).toHex(' ').toStdString();
        };
        EXPECT_EQ(entryTimes(0), "03 09 00 07 08 09 03 10 18 19 20") << "by date";
        EXPECT_EQ(entryTimes(1), "04 05 01 06 05 04 04 06 23 22 21") << "by weekday, Monday";
    }
}

TEST_F(DialogTest, ScheduleDialogEditsImportsAndWrites)
{
    const QString lampFile = m_dir.filePath("Light.dat");
    const QByteArray lampBytes = LightDatCodec::encode(defaultLights());
    {
        QFile file(lampFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lampBytes);
    }
    DmxSettings dmx;
    ScheduleDialog dialog(dmx, lampFile);
    dialog.driveComboBox()->setLister(noDevices);

    const QString show = program("show.rgb", 2);
    std::vector<TaskDetails> edits;
    dialog.setTaskEditor([&edits](const TaskList&, const TaskDetails&, int) -> std::optional<TaskDetails> {
        if (edits.empty())
            return std::nullopt;
        TaskDetails next = edits.front();
        edits.erase(edits.begin());
        return next;
    });
    auto task = [&](int startDay, bool byWeekday) {
        TaskDetails t;
        t.path = show;
        t.start = QDateTime(QDate(2026, 4, startDay), QTime(8, 0));
        t.end = t.start.addDays(1);
        t.byWeekday = byWeekday;
        t.days[0] = t.days[4] = byWeekday;
        return t;
    };
    edits = {task(10, false), task(5, true), task(20, false)};
    dialog.addTask();
    dialog.addTask();
    dialog.addTask();
    dialog.addTask(); // cancelled: nothing added
    ASSERT_EQ(dialog.view()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.view()->topLevelItem(0)->text(4), QStringLiteral("星期一星期五"));
    dialog.selectRow(2);
    dialog.moveUp();
    EXPECT_EQ(dialog.view()->topLevelItem(1)->text(2), "2026.4.20 8:0:0");
    EXPECT_EQ(dialog.view()->topLevelItem(1)->text(0), "2");

    // Write: two entries from the weekday task, then one each for the others.
    QSignalSpy finished(&dialog, &CardToolDialog::writeFinished);
    const QString image = startWrite(dialog);
    EXPECT_FALSE(dialog.isEnabled()) << "disabled while writing";
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(messages().last(), QStringLiteral("完成!"));
    EXPECT_EQ(qFromBigEndian<quint16>(sector(image, 20000).constData() + 20), 4) << "entries on the card";

    // Formatting is for removable cards only.
    m_prompter.answerMessage(MessageAnswer::Ok);
    dialog.formatCard();
    EXPECT_EQ(messages().last(), QStringLiteral("不是U盘，不允許格式化！"));

    // A damaged task list file changes nothing; a good one replaces the list.
    const QString bad = m_dir.filePath("bad.SD");
    QFile(bad).open(QIODevice::WriteOnly);
    m_prompter.answerOpenFile(bad);
    m_prompter.answerMessage(MessageAnswer::Ok);
    dialog.importTaskList();
    EXPECT_EQ(dialog.tasks().count(), 3);
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("导入失败")));

    dialog.done(QDialog::Rejected);
    QFile lamps(lampFile);
    ASSERT_TRUE(lamps.open(QIODevice::ReadOnly));
    EXPECT_EQ(lamps.readAll(), lampBytes) << "Light.dat is not rewritten when nothing changed";
}

// Shown at its own size, the schedule shows every heading and every cell whole.
TEST_F(DialogTest, ScheduleDialogShowsItsHeadingsAndRowsWhole)
{
    const QString lampFile = m_dir.filePath("Light.dat");
    QFile lamps(lampFile);
    ASSERT_TRUE(lamps.open(QIODevice::WriteOnly));
    lamps.write(LightDatCodec::encode(defaultLights()));
    lamps.close();
    DmxSettings dmx;
    ScheduleDialog dialog(dmx, lampFile);
    dialog.driveComboBox()->setLister(noDevices);
    const QString show = program("evening-show.rgb", 2);
    std::vector<TaskDetails> edits(3);
    for (std::size_t i = 0; i < edits.size(); ++i) {
        TaskDetails& t = edits[i];
        t.path = show;
        t.start = QDateTime(QDate(2026, 12, 20 + int(i)), QTime(18, 30, 45));
        t.end = t.start.addSecs(3600);
        t.byWeekday = i == 1;
        t.holiday = i == 2;
        t.fade = i != 0;
        std::fill(std::begin(t.days), std::end(t.days), i == 1);
    }
    dialog.setTaskEditor([&edits](const TaskList&, const TaskDetails&, int) -> std::optional<TaskDetails> {
        TaskDetails next = edits.front();
        edits.erase(edits.begin());
        return next;
    });
    for (int i = 0; i < 3; ++i)
        dialog.addTask();
    dialog.show();
    QApplication::processEvents();

    QTreeWidget* view = dialog.view();
    const QHeaderView* header = view->header();
    const QFontMetrics headerFont(header->font());
    const QFontMetrics cellFont(view->font());
    // The list draws a cell's text this far from each side.
    const int cellMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    for (int column = 0; column < view->columnCount(); ++column) {
        const QString heading = view->headerItem()->text(column);
        SCOPED_TRACE(heading.toStdString());
        // The heading needs its text and the header's own margins.
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        EXPECT_GT(header->sectionSize(column), headerFont.horizontalAdvance(heading));
        for (int row = 0; row < view->topLevelItemCount(); ++row) {
            const QString text = view->topLevelItem(row)->text(column);
            EXPECT_GE(view->columnWidth(column), cellFont.horizontalAdvance(text) + 2 * cellMargin)
                << text.toStdString();
        }
    }
    EXPECT_GE(view->visualItemRect(view->topLevelItem(0)).height(), cellFont.height());
}

TEST_F(DialogTest, ScheduleDialogReportsDamagedLampLibrary)
{
    const QString lampFile = m_dir.filePath("Light.dat");
    QFile file(lampFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(LightDatCodec::encode(defaultLights()).left(50));
    file.close();
    DmxSettings dmx;
    m_prompter.answerMessage(MessageAnswer::Ok);
    ScheduleDialog dialog(dmx, lampFile);
    EXPECT_EQ(messages(), QStringList{"错误！"});
}

TEST_F(DialogTest, QuickListAddsModifiesDeletesAndWrites)
{
    QuickListTool tool(m_dir.filePath("options.json"));
    QuickListDialog& dialog = tool.dialog;
    const QString a = program("a.rgb", 1);
    const QString b = program("b.rgb", 3);
    const QString c = program("c.rgb", 2);

    m_prompter.answerOpenFiles(QStringList{a, b});
    dialog.addPrograms();
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.list()->topLevelItem(1)->text(0), "b.rgb");
    dialog.list()->topLevelItem(0)->setSelected(true);
    m_prompter.answerOpenFile(c);
    dialog.modifyProgram();
    EXPECT_EQ(dialog.paths(), (QStringList{c, b}));
    dialog.deleteProgram();
    EXPECT_EQ(dialog.paths(), QStringList{b});

    QSignalSpy finished(&dialog, &CardToolDialog::writeFinished);
    m_prompter.answerMessage(MessageAnswer::Ok);
    dialog.write(); // no card in the list
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(messages().last(), QStringLiteral("所选分区不存在!\n未选择存储卡")) << "the reason follows";

    const QString image = cardImage();
    m_prompter.answerOpenFile(image);
    child<QPushButton>(&dialog, "imageButton")->click();
    m_prompter.answerMessage(MessageAnswer::Ok);
    dialog.write();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    EXPECT_EQ(messages().last(), QStringLiteral("完成"));
    const QByteArray header = sector(image, 20000);
    EXPECT_EQ(uchar(header[15]), 0xFF);
    EXPECT_EQ(header.mid(26 + 22, 8), QByteArray("b       ")) << "program name in the entry";
}

TEST_F(DialogTest, FormatAsksFirstAndRunsTheFormatter)
{
    if (CardFormatter::findProgram().isEmpty())
        GTEST_SKIP() << "no mkfs.vfat on this machine (dosfstools)";
    const QString volume = m_dir.filePath("volume.img");
    {
        QFile file(volume);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(64ll * 1024 * 1024));
    }
    DmxSettings dmx;
    ScheduleDialog dialog(dmx, m_dir.filePath("Light.dat"));
    dialog.driveComboBox()->setLister([volume] {
        RemovableDevice card; // a card whose volume is the file
        card.name = "sdz";
        card.devicePath = "/dev/sdz";
        card.volumePath = volume;
        card.size = 64ll * 1024 * 1024;
        return std::vector<RemovableDevice>{card};
    });

    m_prompter.answerMessage(MessageAnswer::No);
    dialog.formatCard();
    EXPECT_EQ(sector(volume, 0), QByteArray(512, '\0')) << "nothing formatted without a yes";

    QSignalSpy finished(&dialog, &ScheduleDialog::formatFinished);
    m_prompter.answerMessage(MessageAnswer::Yes);
    m_prompter.answerMessage(MessageAnswer::Ok);
    dialog.formatCard();
    EXPECT_FALSE(dialog.isEnabled());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(messages().last(), QStringLiteral("格式化完成"));
    EXPECT_EQ(sector(volume, 0).mid(82, 8), QByteArray("FAT32   "));
}

// A close by signal asks nothing and shows no box: a write in progress is cancelled through
// its run's cancel path, the card is left as the run says, and the tool closes once the run
// has ended; the program's exit status tells a cancelled write from a finished one.
TEST_F(DialogTest, ACloseBySignalCancelsTheWriteInProgressAndClosesTheTool)
{
    QuickListTool tool(m_dir.filePath("options.json"));
    QuickListDialog& dialog = tool.dialog;
    // Data of many of the writer's chunks, so that the close comes while they are written.
    const QString big = program("big.rgb", 1 << 21);
    RgbProgramLayout layout;
    ASSERT_EQ(RgbProgram::readLayout(big, layout), ProgramError::None);
    const qint64 dataSectors =
        qint64((RgbProgram::dataLength(layout) + CardLayout::SectorSize - 1) / CardLayout::SectorSize);
    ASSERT_GT(dataSectors * CardLayout::SectorSize, 8 * 1024 * 1024);
    const QString image = m_dir.filePath("card.img");
    ASSERT_TRUE(TestCardImage().create(image, std::uint64_t(CardLayout::FirstDataSector + dataSectors + 64)));
    m_prompter.answerOpenFiles(QStringList{big});
    dialog.addPrograms();
    m_prompter.answerOpenFile(image);
    child<QPushButton>(&dialog, "imageButton")->click();

    CloseOnSignal close;
    std::vector<WriteRunResult> ended;
    QObject::connect(&dialog, &CardToolDialog::writeEnded,
                     [&](const WriteRunResult& r) { ended.push_back(r); });
    QSignalSpy closed(&dialog, &QDialog::finished);
    dialog.write();
    // The close comes once the card was changed: its task table is cleared before the data.
    QDeadlineTimer deadline(120000);
    while (dialog.isWriting() && uchar(sector(image, CardLayout::HeaderSector)[15]) != 0xFF &&
           !deadline.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(dialog.isWriting()) << "the write ended before the close";
    close.request();
    EXPECT_TRUE(closed.isEmpty()) << "closed before its write ended";
    ASSERT_TRUE(closed.wait(120000));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].cancelled);
    EXPECT_FALSE(ended[0].completed);
    EXPECT_EQ(close.outcome(), CloseOnSignal::Outcome::Cancelled);
    EXPECT_EQ(CloseOnSignal::exitStatus(close.outcome()), 2);
    EXPECT_TRUE(messages().isEmpty()) << "no box while closing";
    ASSERT_FALSE(ended[0].messages.empty());
    EXPECT_EQ(ended[0].messages.back().text, QStringLiteral("写卡已取消，存储卡上的任务表已清除"));
    const QByteArray zeros(CardLayout::SectorSize, '\0');
    EXPECT_EQ(sector(image, CardLayout::ZeroSector), zeros);
    for (qint64 s = CardLayout::HeaderSector; s < CardLayout::FirstDataSector; ++s)
        EXPECT_EQ(sector(image, s), QByteArray(CardLayout::SectorSize, '\xFF'))
            << "no task table: sector " << s;
    EXPECT_EQ(sector(image, CardLayout::FirstDataSector + dataSectors - 1), zeros)
        << "the last chunk was written after the cancel";
}

// Without a write the tool closes at once, and the program ends as it does when closed.
TEST_F(DialogTest, ACloseBySignalWithoutAWriteClosesTheToolAtOnce)
{
    QuickListTool tool(m_dir.filePath("options.json"));
    QuickListDialog& dialog = tool.dialog;
    QSignalSpy closed(&dialog, &QDialog::finished);
    CloseOnSignal close;
    close.request();
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(close.outcome(), CloseOnSignal::Outcome::NoWrite);
    EXPECT_EQ(CloseOnSignal::exitStatus(close.outcome()), 0);
}
