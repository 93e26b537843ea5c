/*
 * Checks the main window just as it is built, over the fake window system and a search function
 * that does nothing: its fixed 633 by 305 size and start position, each control's parent, place,
 * start text and accessible name, the list's columns and behaviour, and the status bar's two
 * parts. Controls are found by their object names through FindControl. The ControlOperations
 * helpers (AppendHitRow, SetCellText, SetStatusText) are driven through WidgetsOf to show how text
 * set later is aligned, shown and read out. It also checks the frame's flags, the font, and the
 * timer and music folder that the window starts with.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QTableWidget>
#include <filesystem>

#include "app/ControlOperations.h"
#include "app/MainWindow.h"
#include "app/tests/QtTestSupport.h"
#include "docking/FakeWindowSystem.h"

namespace melvora {
namespace {

using testing::FindControl;
using namespace literals;

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// An empty string when Qt offers no accessible interface, so a missing one fails the comparison
// instead of crashing.
QString AccessibleName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible == nullptr ? QString() : accessible->text(QAccessible::Name);
}

// The window system is declared first because the window's constructor takes it and the window
// must be destroyed before it.
class MainWindowLayoutTest : public ::testing::Test {
protected:
    MainWindowLayoutTest()
        : m_window(m_windowSystem, [](const Text&, SearchReport&, const CancellationToken&) {}) {
        m_window.show();
    }

    FakeWindowSystem m_windowSystem;
    MainWindow m_window;
};

TEST_F(MainWindowLayoutTest, TheWindowHasItsCaptionFixedClientSizeAndPosition) {
    EXPECT_EQ(m_window.windowTitle(), "Melvora");
    EXPECT_EQ(m_window.size(), QSize(633, 305));
    EXPECT_EQ(m_window.minimumSize(), QSize(633, 305));
    EXPECT_EQ(m_window.maximumSize(), QSize(633, 305));
    // Off screen there is no frame, so the frame's position is the window's.
    EXPECT_EQ(m_window.pos(), QPoint(50, 50));
}

TEST_F(MainWindowLayoutTest, EveryControlSitsAtItsPlaceWithItsStartText) {
    struct Expected {
        const char* name;
        QRect geometry;
        const char* text;
    };
    // The boxes fit together: the group box ends at 39 + 246 = 285, where the status bar starts,
    // and 285 + 20 gives the window's height of 305. The status bar has no start text, so its text
    // is not checked.
    const Expected controls[] = {
        {"标签1", {8, 12, 72, 24}, "歌名或人名："},   {"搜索框", {86, 13, 160, 22}, ""},
        {"按钮_搜索", {253, 9, 72, 29}, "获取"},      {"按钮_停止", {334, 9, 72, 29}, "停止播放"},
        {"选择框1", {418, 17, 80, 16}, "下载并播放"}, {"选择框2", {512, 17, 80, 16}, "吸附酷狗"},
        {"分组框1", {2, 39, 630, 246}, "搜索结果"},   {"状态条1", {0, 285, 633, 20}, nullptr},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        auto* widget = FindControl<QWidget>(m_window, expected.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), &m_window);
        EXPECT_EQ(widget->geometry(), expected.geometry);
        EXPECT_TRUE(widget->isVisible());
        if (expected.text == nullptr) {
            continue;
        }
        // Labels, buttons and check boxes carry a "text" property, while a group box shows its
        // caption through "title".
        const QVariant text = widget->property("text").isValid() ? widget->property("text")
                                                                 : widget->property("title");
        EXPECT_EQ(text.toString(), Utf8(expected.text));
    }

    auto* list = FindControl<QTableWidget>(m_window, "歌曲超级列表框");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), FindControl<QGroupBox>(m_window, "分组框1"));
    // The list is placed inside the group box, so this rectangle is in the group box's
    // coordinates.
    EXPECT_EQ(list->geometry(), QRect(4, 15, 621, 226));
    EXPECT_EQ(list->rowCount(), 0);
}

TEST_F(MainWindowLayoutTest, BothCheckBoxesAreTickedAtStart) {
    EXPECT_TRUE(FindControl<QCheckBox>(m_window, "选择框1")->isChecked());
    EXPECT_TRUE(FindControl<QCheckBox>(m_window, "选择框2")->isChecked());
}

TEST_F(MainWindowLayoutTest, TheListHasItsColumnsAlignedInHeaderAndCells) {
    struct Column {
        const char* title;
        int width;
        Qt::Alignment alignment;
    };
    // The widths add up to 120 + 80 + 200 + 120 + 500 = 1020, more than the list's width of 621.
    // Only the song-name column is left-aligned, and its title starts with six spaces.
    const Column columns[] = {
        {"      歌曲名", 120, Qt::AlignLeft | Qt::AlignVCenter},
        {"歌手", 80, Qt::AlignCenter},
        {"FileHASH", 200, Qt::AlignCenter},
        {"ID", 120, Qt::AlignCenter},
        {"地址", 500, Qt::AlignCenter},
    };
    auto* list = FindControl<QTableWidget>(m_window, "歌曲超级列表框");
    ASSERT_EQ(list->columnCount(), 5);
    const ControlWidgets widgets = testing::WidgetsOf(m_window);
    // An empty hit still adds row 0, so that each cell set below can show the alignment it gets.
    AppendHitRow(widgets, {});
    const int32_t row = 0;
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        const Column& expected = columns[column];
        const QTableWidgetItem* header = list->horizontalHeaderItem(column);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->text().toUtf8().toStdString(), expected.title);
        EXPECT_EQ(list->columnWidth(column), expected.width);
        EXPECT_EQ(Qt::Alignment(header->textAlignment()), expected.alignment);
        SetCellText(widgets, row, column, "x");
        EXPECT_EQ(Qt::Alignment(list->item(row, column)->textAlignment()), expected.alignment);
    }
}

TEST_F(MainWindowLayoutTest, TheListSelectsOneWholeRowDrawsGridLinesAndIsReadOnly) {
    auto* list = FindControl<QTableWidget>(m_window, "歌曲超级列表框");
    EXPECT_TRUE(list->showGrid());
    EXPECT_TRUE(list->horizontalHeader()->isVisible());
    EXPECT_FALSE(list->verticalHeader()->isVisible());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(MainWindowLayoutTest, TheStatusBarHasTwoBorderlessPartsAndNoSizeGrip) {
    auto* bar = FindControl<QWidget>(m_window, "状态条1");
    const auto parts = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 2);
    // The two parts fill the window's width, 120 + 513 = 633.
    EXPECT_EQ(parts[0]->geometry(), QRect(0, 0, 120, 20));
    EXPECT_EQ(parts[1]->geometry(), QRect(120, 0, 513, 20));
    for (const QLabel* part : parts) {
        EXPECT_EQ(part->frameShape(), QFrame::NoFrame);
        EXPECT_TRUE(part->text().isEmpty());
    }
    EXPECT_TRUE(m_window.findChildren<QSizeGrip*>().isEmpty());

    // Text given as _gbk literals must read back from the parts as the same characters.
    SetStatusText(testing::WidgetsOf(m_window), 0, "歌曲数量：30"_gbk);
    SetStatusText(testing::WidgetsOf(m_window), 1, "下载完成"_gbk);
    EXPECT_EQ(parts[0]->text(), Utf8("歌曲数量：30"));
    EXPECT_EQ(parts[1]->text(), Utf8("下载完成"));
}

TEST_F(MainWindowLayoutTest, ScreenReadersCanReadEveryControl) {
    struct Expected {
        const char* name;
        const char* accessibleName;
    };
    // The search box's accessible name drops the label's colon, and the list shares its group
    // box's name.
    const Expected controls[] = {
        {"标签1", "歌名或人名："}, {"搜索框", "歌名或人名"},       {"按钮_搜索", "获取"},
        {"按钮_停止", "停止播放"}, {"选择框1", "下载并播放"},      {"选择框2", "吸附酷狗"},
        {"分组框1", "搜索结果"},   {"歌曲超级列表框", "搜索结果"}, {"状态条1", "状态条"},
    };
    for (const Expected& expected : controls) {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(AccessibleName(FindControl<QWidget>(m_window, expected.name)),
                  Utf8(expected.accessibleName));
    }
    // A status part's text is what a screen reader reads out.
    SetStatusText(testing::WidgetsOf(m_window), 1, "正在下载"_gbk);
    auto* bar = FindControl<QWidget>(m_window, "状态条1");
    const auto parts = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(AccessibleName(parts[1]), Utf8("正在下载"));
    // The first part must carry a description even with no text, so a screen reader has something
    // to read for it.
    EXPECT_FALSE(
        QAccessible::queryAccessibleInterface(parts[0])->text(QAccessible::Description).isEmpty());
}

TEST_F(MainWindowLayoutTest, TheStatusBarIsAStatusBarToScreenReadersWithItsPartsAsLabels) {
    auto* bar = FindControl<QWidget>(m_window, "状态条1");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::StatusBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), Utf8("状态条"));

    // A part's accessible name follows the text set later, not only its start text.
    SetStatusText(testing::WidgetsOf(m_window), 0, "歌曲数量：30"_gbk);
    SetStatusText(testing::WidgetsOf(m_window), 1, "正在播放：[晴天.mp3]"_gbk);
    const char* const texts[] = {"歌曲数量：30", "正在播放：[晴天.mp3]"};
    ASSERT_EQ(accessible->childCount(), 2);
    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(part);
        QAccessibleInterface* child = accessible->child(part);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->role(), QAccessible::StaticText);
        EXPECT_EQ(child->text(QAccessible::Name), Utf8(texts[part]));
        EXPECT_EQ(child->parent()->object(), bar);
    }
    // The other controls keep the roles Qt gives them.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(FindControl<QWidget>(m_window, "分组框1"))->role(),
        QAccessible::Grouping);
}

TEST_F(MainWindowLayoutTest, TheFrameOffersToMinimiseAndCloseButNotToMaximise) {
    const Qt::WindowFlags flags = m_window.windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowFullscreenButtonHint));
    // Without CustomizeWindowHint the platform would add the maximise button back.
    for (const Qt::WindowType wanted :
         {Qt::Window, Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
          Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint}) {
        EXPECT_TRUE(flags.testFlag(wanted)) << wanted;
    }
}

TEST_F(MainWindowLayoutTest, TheLabelsUseAChineseFont) {
    // The same family is expected for the application and for the label, so the label does not
    // override the application's font.
    EXPECT_EQ(QApplication::font().family(), "WenQuanYi Micro Hei");
    EXPECT_EQ(FindControl<QLabel>(m_window, "标签1")->font().family(), "WenQuanYi Micro Hei");
}

TEST_F(MainWindowLayoutTest, CreatingTheWindowMakesTheMusicFolderAndStartsTheTimer) {
    // The folder is looked for relative to the test's working directory, where the window creates
    // it.
    EXPECT_TRUE(std::filesystem::is_directory("MP3"));
    EXPECT_TRUE(m_window.Timer().IsRunning());
    // A period of 1 gives an interval of 10, because the timer never ticks more often than every
    // 10 ms.
    EXPECT_EQ(m_window.Timer().Period(), 1);
    EXPECT_EQ(m_window.Timer().Interval(), 10);
}

TEST_F(MainWindowLayoutTest, SetLeftAndSetTopMoveTheWindowAndKeepItsSize) {
    // 892 and 68 are the position docking gives the window beside a client at {100, 50, 900, 650}.
    m_window.SetLeft(892);
    m_window.SetTop(68);
    EXPECT_EQ(m_window.pos(), QPoint(892, 68));
    EXPECT_EQ(m_window.size(), QSize(633, 305));
}

}  // namespace
}  // namespace melvora
