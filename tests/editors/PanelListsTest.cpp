// The panels' lists that stand for codes of the playback record (effects, exits, date
// styles, picture placements): every entry's text and the code its choice sends to the
// preview, pinned list by list as the panels offer them.
#include "PanelFixture.h"

#include "CProgramDateTimeDlg.h"
#include "CProgramFileDlg.h"
#include "CProgramSingleTextDlg.h"
#include "CProgramTextDlg.h"
#include "CProgramTextStaticDlg.h"
#include "CProgramTimeDlg.h"
#include "CProgramWeatherDlg.h"
#include "CTextEditDlg.h"

#include <QImage>
#include <QListWidget>
#include <QRegularExpression>

namespace {

// Pairs of a code and the entry's text; a text that begins with "IS_" is a language key.
const char* const kEffects = R"(
    4000 IS_SHOWSTATIC        4001 IS_MOVE_LEFT          4002 IS_MOVE_RIGHT          4003 IS_MOVE_DOWN
    4004 IS_MOVE_UP           4005 IS_SCAN_LEFT          4006 IS_SCAN_RIGHT          4007 IS_SCAN_DOWN
    4008 IS_SCAN_UP           4009 IS_MOVE_LEFTTOP_TO_RIGHTBOTTOM   4010 IS_MOVE_RIGHTTOP_TO_LEFTBOTTOM
    4011 IS_MOVE_LEFTBOTTOM_TO_RIGHTTOP      4012 IS_MOVE_RIGHTBOTTOM_TO_LEFTTOP     4013 IS_ZOOM_IN_TO_OUT
    4014 IS_ZOOM_OUT_TO_IN    4015 IS_ZOOM_LEFTTOP_TO_RIGHTBOTTOM   4016 IS_ZOOM_RIGHTTOP_TO_LEFTBOTTOM
    4017 IS_ZOOM_LEFTBOTTOM_TO_RIGHTTOP      4018 IS_ZOOM_RIGHTBOT_TO_MTOLEFTTOP     4019 IS_CLOSE_HORIZONTAL
    4020 IS_CLOSE_VERTICAL    4021 IS_OPEN_HORIZONTAL    4022 IS_OPEN_VERTICAL       4023 IS_DIAMOND_IN_TO_OUT
    4024 IS_DIAMOND_OUT_TO_IN 4025 IS_CIRCLE_IN_TO_OUT   4026 IS_CIRCLE_OUT_TO_IN    4027 IS_RECT_IN_TO_OUT
    4028 IS_RECT_OUT_TO_IN    4029 IS_CROSS_IN_TO_OUT    4030 IS_CROSS_OUT_TO_IN     4031 IS_ELLIPSE_IN_TO_OUT
    4032 IS_ELLIPSE_OUT_TO_IN 4033 IS_TRIANGLE_IN_TO_OUT 4034 IS_TRIANGLE_OUT_TO_IN  4035 IS_HORIZONTAL_BLIND
    4036 IS_VERTICAL_BLIND    4037 IS_VERTICAL_GRID      4038 IS_HORIZONTAL_GRID     4039 IS_MOSAIC_SMALL
    4040 IS_MOSAIC_MIDDLE     4041 IS_MOSAIC_BIT         4042 IS_FROMALLSIDES        4043 IS_FADE_IN
    4044 IS_FADE_OUT          4045 IS_HORIZONTAL_CHESSBOARD         4046 IS_VERTICAL_CHESSBOARD
    4047 IS_RADAR_1   4048 IS_RADAR_2   4049 IS_RADAR_3   4050 IS_RADAR_4   4051 IS_RADAR_5   4052 IS_RADAR_6
    4053 IS_RADAR_7   4054 IS_RADAR_8)";

// The file panel's exits: the moves and scans, then the two fades as 4009 and 4010.
const char* const kExits = R"(
    4000 IS_SHOWSTATIC  4001 IS_MOVE_LEFT  4002 IS_MOVE_RIGHT  4003 IS_MOVE_DOWN  4004 IS_MOVE_UP
    4005 IS_SCAN_LEFT   4006 IS_SCAN_RIGHT 4007 IS_SCAN_DOWN   4008 IS_SCAN_UP    4009 IS_FADE_IN  4010 IS_FADE_OUT)";

// The date-and-time panel's styles, read back through effectOf, so a style's code travels in
// nEffect; the texts are kept as written because none begins with "IS_".
const char* const kDateStyles = "4101 2011-10-15  4102 15/10/2010  4103 2010年10月15日  4104 IS_ANALOG_CLOCK";

// Placement codes start at 0, unlike the 4000 and 4100 ranges of the other lists, and are read
// from nPictureFit.
const char* const kPictureFits = "0 IS_CENTER  1 IS_ZOOM  2 IS_STRETCH  3 IS_TILE";

// One row of a table: the code choosing it must preview, and the text the list must show, already
// looked up when it is a language key.
struct Entry
{
    int code;
    QString text;
};

// Splitting on every whitespace run and skipping empty parts drops the leading newline and the
// column padding, so an entry's text can never hold a space; words are then taken in pairs. For "0
// IS_CENTER  1 IS_ZOOM" the words are 0, IS_CENTER, 1, IS_ZOOM, giving {0,
// GetLanguageString("IS_CENTER")} and {1, GetLanguageString("IS_ZOOM")}. A lone trailing word is
// dropped by the i + 1 bound.
std::vector<Entry> entries(const char* table)
{
    const QStringList words =
        QString::fromUtf8(table).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    std::vector<Entry> list;
    for (int i = 0; i + 1 < words.size(); i += 2) {
        const QString& text = words[i + 1];
        list.push_back(
            {words[i].toInt(), text.startsWith(QLatin1String("IS_")) ? GetLanguageString(text) : text});
    }
    return list;
}

// effectOf, exitOf and fitOf each read one field of the previewed record; expectList is handed one
// of them to say which field a list's choice must set.
int effectOf(const WINDOWATTRIBUTE& record)
{
    return record.effectBlock.nEffect;
}
int exitOf(const WINDOWATTRIBUTE& record)
{
    return record.effectBlock.nExitEffect;
}
int fitOf(const WINDOWATTRIBUTE& record)
{
    return record.effectBlock.nPictureFit;
}

// Gives each test expectList, the shared check that a combo box matches a table entry by entry.
class PanelCodeLists : public PanelFixture
{
protected:
    // Every entry of `list` shows the text of its row, and choosing it previews the row's code.
    void expectList(QComboBox* list, const char* table, int (*codeOf)(const WINDOWATTRIBUTE&))
    {
        // An ASSERT here returns from expectList only; the calling test carries on to its next
        // list.
        ASSERT_NE(list, nullptr);
        const std::vector<Entry> rows = entries(table);
        // An exact count makes an extra, missing or reordered tail entry fail, not just a wrong
        // text.
        ASSERT_EQ(list->count(), int(rows.size()));
        for (int position = 0; position < int(rows.size()); ++position) {
            SCOPED_TRACE(position);
            EXPECT_EQ(list->itemText(position).toStdString(), rows[std::size_t(position)].text.toStdString());
            // Counting the previews before each choice means the check after it needs a preview
            // newly played by that choice; lastPreview alone could still be the one from the
            // previous position.
            const std::size_t before = playedPreviews().size();
            choose(list, position);
            ASSERT_GT(playedPreviews().size(), before) << "no preview";
            EXPECT_EQ(codeOf(lastPreview().record), rows[std::size_t(position)].code);
        }
    }
};

// The file panel gets one real 8 x 8 BMP in the temporary folder, added through the answered
// open-files prompt and selected as row 0, before its entrance, exit and placement lists are
// checked.
TEST_F(PanelCodeLists, TheFilePanelOffersItsEffectsExitsAndPlacements)
{
    using Dlg = CProgramFileDlg;
    auto& panel = static_cast<Dlg&>(addWindow(KindFile));
    const QString path = m_dir.filePath(QStringLiteral("a.bmp"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(path, "BMP");
    prompter.answerOpenFiles(QStringList{path});
    panel.control<QPushButton>(Dlg::IDC_ADD)->click();
    panel.fileList()->setCurrentRow(0);
    expectList(panel.control<QComboBox>(Dlg::IDC_ENTRANCE), kEffects, effectOf);
    expectList(panel.control<QComboBox>(Dlg::IDC_EXIT), kExits, exitOf);
    expectList(panel.control<QComboBox>(Dlg::IDC_DISPLAY_MODE), kPictureFits, fitOf);
}

TEST_F(PanelCodeLists, TheTextPanelsOfferTheirEffectsStylesAndPlacements)
{
    {
        SCOPED_TRACE("single-line text");
        PropertyPanel& panel = addWindow(KindSingleText);
        expectList(panel.control<QComboBox>(CProgramSingleTextDlg::IDC_EFFECT), kEffects, effectOf);
        expectList(panel.control<QComboBox>(CProgramSingleTextDlg::IDC_PICTURE_MODE), kPictureFits, fitOf);
    }
    {
        SCOPED_TRACE("date and time");
        PropertyPanel& panel = addWindow(KindDateTime);
        // The style list is checked against nEffect, the same field the effect lists set.
        expectList(panel.control<QComboBox>(CProgramDateTimeDlg::IDC_STYLE), kDateStyles, effectOf);
        expectList(panel.control<QComboBox>(CProgramDateTimeDlg::IDC_PICTURE_MODE), kPictureFits, fitOf);
    }
    // These kinds are checked for their placement list alone, each in a window of its own added
    // inside the loop.
    const struct
    {
        const char* name;
        int kind;
        int list;
    } placements[] = {{"countdown", KindCountdown, CProgramTimeDlg::IDC_PICTURE_MODE},
                      {"static text", KindStaticText, CProgramTextStaticDlg::IDC_PICTURE_MODE},
                      {"weather", KindWeather, CProgramWeatherDlg::IDC_PICTURE_MODE}};
    for (const auto& p : placements) {
        SCOPED_TRACE(p.name);
        expectList(addWindow(p.kind).control<QComboBox>(p.list), kPictureFits, fitOf);
    }
}

// The rich-text editor offers the effect list too; its page previews with the chosen effect.
TEST_F(PanelCodeLists, TheRichTextEditorOffersTheEffects)
{
    // Pages are written to the temporary folder; the runner takes over showing the editor, so the
    // check runs inside it before OnClose closes the editor.
    auto& panel = static_cast<CProgramTextDlg&>(addWindow(KindText));
    panel.setPageFolder(m_dir.path());
    bool ran = false;
    panel.setEditorRunner([&](CTextEditDlg& editor) {
        ran = true;
        // control hands back the widget untyped, so it is cast to the combo box expectList needs.
        expectList(static_cast<QComboBox*>(editor.control(CTextEditDlg::IDC_EFFECT)), kEffects, effectOf);
        editor.OnClose();
    });
    panel.control<QPushButton>(CProgramTextDlg::IDC_ADD)->click();
    // ran proves clicking Add reached the runner; without it the list checks would silently never
    // run.
    EXPECT_TRUE(ran);
}

} // namespace
