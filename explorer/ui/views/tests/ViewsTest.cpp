// The site list, the property bar and the search dialog on the offscreen
// platform, over a real document with scripted prompts.
#include "explorer/ui/views/tests/ViewsFixture.h"

#include "explorer/core/MarivaneDocViews.h"
#include "explorer/core/SettingKeys.h"
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/SiteListModel.h"
#include "platform/SettingKeys.h"
#include "platform/Settings.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTreeView>

#include <gtest/gtest.h>

using viewstest::SiteSpec;

namespace {

class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox_ = std::make_unique<viewstest::Sandbox>("views");
        ASSERT_TRUE(sandbox_->Started());
        doc_ = sandbox_->Doc();
    }
    void TearDown() override { sandbox_.reset(); }

    // A folder of five sites under the favourites root, made current.
    int MakeFolder()
    {
        const int folder = sandbox_->Add(CMarivaneDoc::kFavoriteRoot, viewstest::FolderSpec("Folder"));
        EXPECT_GE(folder, 0);
        // name1 name2 E lon N lat elev td dst
        sites_.push_back(sandbox_->Add(folder, {"Tokyo", "東京", 1, 139, 44, 28, 1, 35, 39, 10, 40, 1, 9, 0, 4}));
        sites_.push_back(sandbox_->Add(folder, {"Austin", "b", 0, 97, 44, 0, 1, 30, 16, 0, 150, 0, 6, 0, 3}));
        sites_.push_back(sandbox_->Add(folder, {"austin", "a", 1, 0, 0, 0, 0, 33, 55, 0, -20, 1, 0, 0, 0}));
        sites_.push_back(sandbox_->Add(folder, {"Boston", "c", 0, 71, 3, 0, 1, 42, 21, 0, 776, 0, 5, 0, 3}));
        sites_.push_back(sandbox_->Add(folder, {"Delhi", "d", 1, 77, 12, 0, 1, 28, 36, 0, 216, 1, 5, 30, 0}));
        doc_->m_iCurrentFolder = folder;
        return folder;
    }
    std::vector<std::string> Names(const SiteListModel& model)
    {
        std::vector<std::string> names;
        for (int r = 0; r < model.rowCount(); ++r) names.push_back(model.index(r, 0).data().toString().toStdString());
        return names;
    }

    std::unique_ptr<viewstest::Sandbox> sandbox_;
    platform::ScriptedPrompt prompt_;
    platform::ScopedPrompt scope_{prompt_};
    CMarivaneDoc* doc_ = nullptr;
    std::vector<int> sites_;
};

} // namespace

TEST_F(Views, ListModelPassesTheModelTesterThroughRefillSortAndNotices)
{
    const int folder = MakeFolder();
    SiteListModel model(doc_);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.Refill();
    ASSERT_EQ(model.rowCount(), 5);
    for (int kind = 0; kind <= 7; ++kind) model.Sort(kind);
    // A changed record repaints its row; an add shows up at the end.
    doc_->GetItem(sites_[0])->m_Data.m_strName1 = "Edo";
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_EQ(doc_->UpdateItem(sites_[0]), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Edo"));
    const int added = sandbox_->Add(folder, viewstest::FolderSpec("Sub"));
    model.AppendItem(added);
    EXPECT_EQ(model.rowCount(), 6);
    // A folder's row shows its names only; internalId is the item.
    EXPECT_EQ(model.index(5, 0).internalId(), quintptr(added));
    for (int c = 2; c < SiteListModel::kColumnCount; ++c) EXPECT_TRUE(model.index(5, c).data().toString().isEmpty());
    model.RemoveItems({added, sites_[1]});
    EXPECT_EQ(model.rowCount(), 4);
    // Notices 1, 3-7 leave the list alone; 0, 8 and 9 refill it.
    for (int code : {1, 3, 4, 5, 6, 7}) {
        Q_EMIT doc_->notice(code, -1);
        EXPECT_EQ(model.rowCount(), 4) << code;
    }
    for (int code : {0, 8, 9}) {
        model.RemoveItems({sites_[2]});
        Q_EMIT doc_->notice(code, -1);
        EXPECT_EQ(model.rowCount(), 6) << code;
    }
    // An empty folder shows an empty list.
    doc_->m_iCurrentFolder = added;
    model.Refill();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(Views, EightSortOrders)
{
    MakeFolder();
    SiteListModel model(doc_);
    model.Refill();
    const std::vector<std::string> file = {"Tokyo", "Austin", "austin", "Boston", "Delhi"};
    const struct {
        int kind;
        std::vector<std::string> expected;
    } cases[] = {
        // Byte order: capitals before small letters.
        {0, {"Austin", "Boston", "Delhi", "Tokyo", "austin"}},
        {1, {"austin", "Austin", "Boston", "Delhi", "Tokyo"}},
        // West (negative) before east.
        {2, {"Austin", "Boston", "austin", "Delhi", "Tokyo"}},
        // South (negative) first.
        {3, {"austin", "Delhi", "Austin", "Tokyo", "Boston"}},
        {4, {"austin", "Tokyo", "Austin", "Delhi", "Boston"}},
        // -06:00, -05:00, +00:00, +05:30, +09:00.
        {5, {"Austin", "Boston", "austin", "Delhi", "Tokyo"}},
        // Equal rules keep the file order.
        {6, {"austin", "Delhi", "Austin", "Boston", "Tokyo"}},
        {7, file},
    };
    for (const auto& c : cases) {
        model.Sort(c.kind);
        EXPECT_EQ(Names(model), c.expected) << "kind " << c.kind;
        model.Sort(7);
        EXPECT_EQ(Names(model), file) << "back to file order after kind " << c.kind;
    }
}

TEST_F(Views, SortKeepsTheSelectionAndTheViewReportsIt)
{
    MakeFolder();
    CMarivaneView view(doc_);
    view.Refresh();
    QSignalSpy shown(&view, &CMarivaneView::showRecord);
    view.SelectItem(sites_[4]);
    EXPECT_EQ(shown.last().at(0).toInt(), sites_[4]);
    EXPECT_EQ(doc_->m_iCurrentItem, sites_[4]);
    view.SortBy(0);
    EXPECT_EQ(view.SelectedItems(), std::vector<int>{sites_[4]});
    view.SelectionModel()->select(view.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(shown.last().at(0).toInt(), CMarivaneView::kSeveralRecords);
    EXPECT_EQ(view.SelectedItems().size(), 2u);
    view.SelectionModel()->clearSelection();
    EXPECT_EQ(shown.last().at(0).toInt(), CMarivaneView::kNoRecord);
    // Header clicks sort by the column's kind.
    view.SetStyle(CMarivaneView::kDetails);
    Q_EMIT view.DetailsView()->header()->sectionClicked(4);
    EXPECT_EQ(view.Model()->ItemAt(0), sites_[2]);
}

TEST_F(Views, RenameWritesNameOneAndRefusesTooLongOrRootNames)
{
    MakeFolder();
    SiteListModel model(doc_);
    model.Refill();
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("富士山")));
    EXPECT_EQ(doc_->GetItem(sites_[0])->m_Data.m_strName1, viewstest::Sjis("富士山"));
    EXPECT_FALSE(model.setData(model.index(0, 0), QString(60, QLatin1Char('x'))));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("emoji \U0001F600")));
    EXPECT_EQ(doc_->GetItem(sites_[0])->m_Data.m_strName1, viewstest::Sjis("富士山"));
    doc_->m_iCurrentFolder = CMarivaneDoc::kFavoriteRoot;
    model.Refill();
    // The folder under the root is editable; only the roots are not.
    ASSERT_GT(model.rowCount(), 0);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Views, ColumnWidthsSurviveRecreationAndFallBack)
{
    namespace k = explorer::keys;
    {
        CMarivaneView view(doc_);
        const int t = view.DetailsView()->fontMetrics().horizontalAdvance(QLatin1Char('T'));
        EXPECT_EQ(view.DetailsView()->header()->sectionSize(0), 15 * t);
        EXPECT_EQ(view.DetailsView()->header()->sectionSize(4), 7 * t);
        view.DetailsView()->header()->resizeSection(2, 222);
    }
    EXPECT_EQ(platform::ReadSettingInt(k::kStateColumnCount), 7);
    {
        CMarivaneView view(doc_);
        EXPECT_EQ(view.DetailsView()->header()->sectionSize(2), 222);
    }
    // A partial record: columns past the count keep their initial widths,
    // missing widths below it become 100.
    platform::WriteSetting(k::kStateColumnCount, 3);
    platform::Settings("Marivane", k::kStateColumnWidth.section).Remove(platform::SettingName(k::kStateColumnWidth, 1));
    CMarivaneView view(doc_);
    const int t = view.DetailsView()->fontMetrics().horizontalAdvance(QLatin1Char('T'));
    EXPECT_EQ(view.DetailsView()->header()->sectionSize(1), 100);
    EXPECT_EQ(view.DetailsView()->header()->sectionSize(2), 222);
    EXPECT_EQ(view.DetailsView()->header()->sectionSize(5), 7 * t);
}

TEST_F(Views, ChildItemsAreSharedWithItemsAlreadyRead)
{
    const int folder = MakeFolder();
    const int before = doc_->ItemCount();
    const std::vector<int> children = ReadChildItems(*doc_, folder);
    EXPECT_EQ(children, sites_);
    EXPECT_EQ(doc_->ItemCount(), before);
    EXPECT_EQ(FindRecordItem(*doc_, doc_->GetItem(sites_[2])->m_iFileType, doc_->GetItem(sites_[2])->m_Ptr.m_iRecord),
              sites_[2]);
}
