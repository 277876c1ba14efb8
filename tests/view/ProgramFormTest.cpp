// The program view's form at its first update: translated as form 101, its one tab, and the
// tree's images beside every page and window.
#include "ProgramTreeWidget.h"

#include "LanguageCatalog.h"
#include "Localize.h"
#include "ScriptedPrompter.h"
#include "TaviscoView.h"
#include "TreeImageList.h"
#include "ViewFakes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Collects the RGB of fully opaque pixels only, so masked and partly transparent edge pixels are
// left out. The alpha byte is stripped so colours compare as 0xRRGGBB. QRect's right and bottom
// are inclusive, hence the <= loops. Points outside the image are skipped, which lets a row
// rectangle reach past the grabbed viewport.
std::set<QRgb> colours(const QImage& image, const QRect& area)
{
    std::set<QRgb> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) == 255)
                found.insert(image.pixel(x, y) & 0xFFFFFF);
    return found;
}

// The bright colours of `image` that `other` does not have (greys also come from the labels'
// smoothed text).
std::set<QRgb> ownColours(const QImage& image, const QImage& other)
{
    std::set<QRgb> own;
    const std::set<QRgb> others = colours(other, other.rect());
    for (const QRgb colour : colours(image, image.rect())) {
        // Spread is the largest channel minus the smallest. A grey such as 0x808080 has spread 0
        // and pure red 255, so only clearly coloured pixels count.
        const int spread = std::max({qRed(colour), qGreen(colour), qBlue(colour)}) -
                           std::min({qRed(colour), qGreen(colour), qBlue(colour)});
        if (spread > 100 && !others.count(colour))
            own.insert(colour);
    }
    return own;
}

// An empty wanted set never matches.
bool showsAny(const std::set<QRgb>& shown, const std::set<QRgb>& wanted)
{
    for (const QRgb colour : wanted)
        if (shown.count(colour))
            return true;
    return false;
}

class ProgramForm : public ::testing::Test
{
protected:
    // Writes a CRLF language file holding just the texts the form uses. The check on
    // languageFile() confirms that selectLanguage found it. The catalog and prompter are installed
    // globally, and TearDown uninstalls both so later tests never reach these fixture members
    // after they are destroyed.
    void SetUp() override
    {
        // An 8-bit language file of the texts the form shows.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
        QFile file(m_dir.path() + QStringLiteral("/Language/English.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Setting]\r\nLanguage=English\r\n[String]\r\nIS_PROGRAM=Programme\r\nIS_PAGE=Area \r\n"
                   "IS_FILE=Media\r\nIDD101_Title=Programs\r\nIDD101_1192=Nothing selected\r\n");
        file.close();
        m_catalog.selectLanguage(m_dir.path() + QLatin1Char('/'), 0x0409);
        ASSERT_FALSE(m_catalog.languageFile().isEmpty());
        LanguageCatalog::install(&m_catalog);
        Prompter::install(&m_prompter);
    }
    void TearDown() override
    {
        Prompter::install(nullptr);
        LanguageCatalog::install(nullptr);
    }

    // m_view is declared last, so it is built after, and destroyed before, the output and frame it
    // is given.
    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
    ScriptedPrompter m_prompter;
    FakeOutput m_output;
    FakeFrame m_frame;
    CTaviscoView m_view{m_output, m_frame};
};

TEST_F(ProgramForm, FirstUpdateTranslatesTheFormAndGivesItItsTabAndTheTreeItsImages)
{
    ProgramTreeWidget form(m_view);
    // Both checks show that the tab and the image list come from the first update, not from the
    // constructor.
    EXPECT_EQ(form.tabs()->count(), 0);
    EXPECT_EQ(form.treeImages(), nullptr);
    form.OnInitialUpdate();

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Programs"));
    auto* placeholder = qobject_cast<QLabel*>(findControl(&form, ProgramTreeWidget::IDC_PLACEHOLDER));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Nothing selected"));
    ASSERT_EQ(form.tabs()->count(), 1);
    EXPECT_EQ(form.tabs()->tabText(0), QStringLiteral("Programme"));

    // One image a level, 16 pixels wide, white left out.
    const TreeImageList* images = form.treeImages();
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->count(), 2);
    const QImage page = images->image(TreeImageList::PageImage).toImage();
    const QImage window = images->image(TreeImageList::WindowImage).toImage();
    for (const QImage& image : {page, window}) {
        EXPECT_EQ(image.size(), QSize(16, 16));
        // The corner pixel is transparent, showing that white was turned into the mask rather than
        // painted.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "white is the mask colour";
        EXPECT_FALSE(colours(image, image.rect()).count(0xFFFFFF));
    }
    // Each set keeps only the colours the other image lacks. Finding one of them in a tree row
    // then identifies which image that row shows.
    const std::set<QRgb> pageColours = ownColours(page, window);
    const std::set<QRgb> windowColours = ownColours(window, page);
    ASSERT_FALSE(pageColours.empty());
    ASSERT_FALSE(windowColours.empty());

    // The tree shows a page's image beside a page and a window's beside a window.
    m_view.AddPage(0);
    m_view.AddWindow(KindFile);
    // Adding the window selected it, and this clears the selection before the rows are grabbed.
    m_view.SelectTreeItem(-1, -1);
    form.resize(640, 420);
    // Showing the form and running the event loop lays out and paints the tree before its viewport
    // is grabbed.
    form.show();
    QCoreApplication::processEvents();
    const QModelIndex pageItem = m_view.tree().index(0, 0);
    const QModelIndex windowItem = m_view.tree().index(0, 0, pageItem);
    ASSERT_EQ(m_view.tree().itemFromIndex(windowItem)->text(), QStringLiteral("Media"));
    EXPECT_EQ(images->itemImage(pageItem).toImage(), page);
    EXPECT_EQ(images->itemImage(windowItem).toImage(), window);
    const QImage shown = form.tree()->viewport()->grab().toImage();
    // visualRect is in viewport coordinates, the same ones as the grabbed viewport image.
    const std::set<QRgb> pageRow = colours(shown, form.tree()->visualRect(pageItem));
    const std::set<QRgb> windowRow = colours(shown, form.tree()->visualRect(windowItem));
    EXPECT_TRUE(showsAny(pageRow, pageColours));
    EXPECT_FALSE(showsAny(pageRow, windowColours));
    EXPECT_TRUE(showsAny(windowRow, windowColours));
    EXPECT_FALSE(showsAny(windowRow, pageColours));
}

} // namespace
