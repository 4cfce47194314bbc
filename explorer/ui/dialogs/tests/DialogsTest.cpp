// The small dialogs on the offscreen platform.
#include "explorer/resources/StringTable.h"
#include "explorer/ui/dialogs/FileKindDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void EnsureApp()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so all three
    // must be static rather than locals of this call.
    static int argc = 1;
    static char name[] = "dialogs_test";
    static char* argv[] = {name, nullptr};
    // One application serves the whole process, because Qt allows no second instance beside it; it
    // is never deleted.
    if (!QApplication::instance()) new QApplication(argc, argv);
    RegisterProgramStrings();
}

} // namespace

TEST(FileKindDialog, EntriesTitlesAndTheOkRule)
{
    EnsureApp();
    struct Case {
        int operation;
        const char* title;
        int entries;
    } cases[] = {{0, "ファイル新規作成", 3}, {1, "ファイルを開く", 2}, {2, "ファイルを保存", 3}, {3, "ファイル新規保存", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        CFileKindDialog dialog(c.operation);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        auto* list = dialog.findChild<QListWidget*>();
        auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ASSERT_EQ(list->count(), c.entries);
        // Nothing is chosen until an entry is clicked.
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(dialog.ChosenKind(), 0);
        // The last row is the telling one: with three entries row 2 must give kind 3, with two
        // entries row 1 must give kind 2.
        list->item(c.entries - 1)->setSelected(true);
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(dialog.ChosenKind(), c.entries);
        list->clearSelection();
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(dialog.ChosenKind(), 0);
    }
    // The unnamed dialog lives until the end of the full expression, so the item pointer is still
    // valid when its text is copied.
    EXPECT_EQ(CFileKindDialog(1).findChild<QListWidget*>()->item(1)->text().toStdString(), "よく行く観測地情報ファイル");
}
