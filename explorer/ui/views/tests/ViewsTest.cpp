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
#include <QMimeData>
#include <QMenu>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QLineEdit>

#include <gtest/gtest.h>

using viewstest::SiteSpec;

namespace {

// Gives each test a sandbox of its own and a scripted prompt in place of message boxes and file
// dialogs. Tests read what was shown from prompt_.messages and prompt_.dialogs, and queue file
// choices in prompt_.paths.
class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox_ = std::make_unique<viewstest::Sandbox>("views");
        // A fatal failure here keeps googletest from running the test body, so the tests can use
        // doc_ without checking it.
        ASSERT_TRUE(sandbox_->Started());
        doc_ = sandbox_->Doc();
    }
    // Ends the application while prompt_ is still in place, as the members are destroyed only
    // after TearDown.
    void TearDown() override { sandbox_.reset(); }

    // A folder of five sites under the favourites root, made current.
    int MakeFolder()
    {
        const int folder = sandbox_->Add(CMarivaneDoc::kFavoriteRoot, viewstest::FolderSpec("Folder"));
        EXPECT_GE(folder, 0);
        // name1 name2 E lon N lat elev td dst
        sites_.push_back(sandbox_->Add(folder, {"Tokyo", "東京", 1, 139, 44, 28, 1, 35, 39, 10, 40, 1, 9, 0, 4}));
        // A 0 before the longitude makes it west and a 0 before the hours makes them minus: 97°44′
        // W, -06:00. Two pairs share a daylight rule (Austin and Boston 3, austin and Delhi 0),
        // which gives the sort test its ties.
        sites_.push_back(sandbox_->Add(folder, {"Austin", "b", 0, 97, 44, 0, 1, 30, 16, 0, 150, 0, 6, 0, 3}));
        sites_.push_back(sandbox_->Add(folder, {"austin", "a", 1, 0, 0, 0, 0, 33, 55, 0, -20, 1, 0, 0, 0}));
        sites_.push_back(sandbox_->Add(folder, {"Boston", "c", 0, 71, 3, 0, 1, 42, 21, 0, 776, 0, 5, 0, 3}));
        sites_.push_back(sandbox_->Add(folder, {"Delhi", "d", 1, 77, 12, 0, 1, 28, 36, 0, 216, 1, 5, 30, 0}));
        // Sets the field only; a model or view shows the folder after its next refill.
        doc_->m_iCurrentFolder = folder;
        return folder;
    }
    // Reads the first column from top to bottom, so the result shows the order of the rows as a
    // view would paint them.
    std::vector<std::string> Names(const SiteListModel& model)
    {
        std::vector<std::string> names;
        for (int r = 0; r < model.rowCount(); ++r) names.push_back(model.index(r, 0).data().toString().toStdString());
        return names;
    }

    std::unique_ptr<viewstest::Sandbox> sandbox_;
    platform::ScriptedPrompt prompt_;
    // Declared after prompt_ because it refers to it, and so it is destroyed first.
    platform::ScopedPrompt scope_{prompt_};
    CMarivaneDoc* doc_ = nullptr;
    // Item indices in file order: 0 Tokyo, 1 Austin, 2 austin, 3 Boston, 4 Delhi. They stop being
    // valid once OpenFiles rebuilds the table.
    std::vector<int> sites_;
};

} // namespace

TEST_F(Views, ListModelPassesTheModelTesterThroughRefillSortAndNotices)
{
    const int folder = MakeFolder();
    SiteListModel model(doc_);
    // Attached before the first refill, so the tester follows each change from here on; in Fatal
    // mode a broken rule of the model interface aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.Refill();
    ASSERT_EQ(model.rowCount(), 5);
    // The last kind, 7, brings back the file order, so row 0 is sites_[0] again for the checks
    // below.
    for (int kind = 0; kind <= 7; ++kind) model.Sort(kind);
    // A changed record repaints its row; an add shows up at the end.
    doc_->GetItem(sites_[0])->m_Data.m_strName1 = "Edo";
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Assigning to the record's field above told nobody. UpdateItem is what leads the model to
    // emit dataChanged, and once only.
    ASSERT_EQ(doc_->UpdateItem(sites_[0]), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Edo"));
    // Add stores the folder in the document and AppendItem shows it; together they must give one
    // more row, not two.
    const int added = sandbox_->Add(folder, viewstest::FolderSpec("Sub"));
    model.AppendItem(added);
    EXPECT_EQ(model.rowCount(), 6);
    // A folder's row shows its names only; internalId is the item.
    EXPECT_EQ(model.index(5, 0).internalId(), quintptr(added));
    for (int c = 2; c < SiteListModel::kColumnCount; ++c) EXPECT_TRUE(model.index(5, c).data().toString().isEmpty());
    // Takes rows out of the model only. The document still holds both entries, which is why the
    // refills below return to six rows.
    model.RemoveItems({added, sites_[1]});
    EXPECT_EQ(model.rowCount(), 4);
    // Notices 3-7 leave the list alone; 0, 8 and 9 refill it, and so does 1
    // (the item table was rebuilt).
    for (int code : {3, 4, 5, 6, 7}) {
        Q_EMIT doc_->notice(code, -1);
        EXPECT_EQ(model.rowCount(), 4) << code;
    }
    // A row is dropped before each notice so that a notice without effect would show: the first
    // pass goes from 4 to 3 and back to 6, the later ones from 6 to 5 and back to 6.
    for (int code : {0, 1, 8, 9}) {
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
    // Expected orders for the five sites. Longitudes run -97:44, -71:03, 0:00, 77:12, 139:44:28
    // and heights -20, 40, 150, 216, 776. Under kind 1, 東京 comes last because its Shift-JIS form
    // starts with 0x93, which is above the letter d only when bytes compare as unsigned.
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
        // Each case starts from the file order, so the ties under kind 6 cannot inherit an order
        // from the case before.
        model.Sort(7);
        EXPECT_EQ(Names(model), file) << "back to file order after kind " << c.kind;
    }
}

TEST_F(Views, SortKeepsTheSelectionAndTheViewReportsIt)
{
    MakeFolder();
    CMarivaneView view(doc_);
    view.Refresh();
    // Created after Refresh, so the signals counted come from the selection changes below.
    QSignalSpy shown(&view, &CMarivaneView::showRecord);
    view.SelectItem(sites_[4]);
    EXPECT_EQ(shown.last().at(0).toInt(), sites_[4]);
    EXPECT_EQ(doc_->m_iCurrentItem, sites_[4]);
    // Sorting by name one moves Delhi from row 4 to row 2, so the selection has to follow the item
    // and not the row number.
    view.SortBy(0);
    EXPECT_EQ(view.SelectedItems(), std::vector<int>{sites_[4]});
    // Row 0 is now Austin, which was not selected, so this adds a second entry and the view must
    // report the marker for several records instead of an item.
    view.SelectionModel()->select(view.Model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(shown.last().at(0).toInt(), CMarivaneView::kSeveralRecords);
    EXPECT_EQ(view.SelectedItems().size(), 2u);
    view.SelectionModel()->clearSelection();
    EXPECT_EQ(shown.last().at(0).toInt(), CMarivaneView::kNoRecord);
    // Header clicks sort by the column's kind.
    view.SetStyle(CMarivaneView::kDetails);
    // Emits the header's signal in place of a mouse click. Column 4 is the elevation, and its
    // lowest value, -20, belongs to sites_[2].
    Q_EMIT view.DetailsView()->header()->sectionClicked(4);
    EXPECT_EQ(view.Model()->ItemAt(0), sites_[2]);
}

TEST_F(Views, RenameWritesNameOneAndRefusesTooLongOrRootNames)
{
    MakeFolder();
    SiteListModel model(doc_);
    model.Refill();
    // The model takes Unicode and the record holds Shift-JIS, hence the comparison with the
    // converted bytes on the next line.
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("富士山")));
    EXPECT_EQ(doc_->GetItem(sites_[0])->m_Data.m_strName1, viewstest::Sjis("富士山"));
    // Sixty one-byte letters are one over the limit of 59. The emoji below is short enough but has
    // no Shift-JIS form, so it is refused for the other reason.
    EXPECT_FALSE(model.setData(model.index(0, 0), QString(60, QLatin1Char('x'))));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("emoji \U0001F600")));
    // Neither refusal may leave part of the new name in the record.
    EXPECT_EQ(doc_->GetItem(sites_[0])->m_Data.m_strName1, viewstest::Sjis("富士山"));
    doc_->m_iCurrentFolder = CMarivaneDoc::kFavoriteRoot;
    model.Refill();
    // The folder under the root is editable; only the roots are not.
    ASSERT_GT(model.rowCount(), 0);
    // Row 0 is the folder that MakeFolder put under the favourites root.
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(Views, RenameEditorStopsAtFiftyNineBytes)
{
    MakeFolder();
    CMarivaneView view(doc_);
    view.resize(600, 300);
    view.show();
    view.SetStyle(CMarivaneView::kDetails);
    view.Refresh();
    view.SelectItem(sites_[0]);
    // RenameSelected needs one renamable entry selected; stopping here gives a clearer failure
    // than a missing editor later.
    ASSERT_TRUE(view.CanRename());
    view.RenameSelected();
    // Lets the view open its editor before the test looks for it among the children.
    QApplication::processEvents();
    auto* editor = view.ActiveView()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The old name has to go first, or its five bytes would count towards the limit.
    editor->selectAll();
    editor->del();
    // Inserted one at a time so that the validator judges each step. After 29 characters the text
    // has 58 bytes; the thirtieth would make 60, so it and the ten after it are refused and one
    // byte stays free.
    for (int i = 0; i < 40; ++i) editor->insert(QString(QChar(0x5C71))); // two bytes each
    EXPECT_EQ(editor->text().size(), 29);
    // Return closes the editor and commits its text through the model; the record then holds 58
    // bytes, twice the 29 characters.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(doc_->GetItem(sites_[0])->m_Data.m_strName1.size(), 58u);
}

TEST_F(Views, ColumnWidthsSurviveRecreationAndFallBack)
{
    namespace k = explorer::keys;
    {
        CMarivaneView view(doc_);
        // Widths are compared in multiples of the letter T, so the test holds with whatever font
        // the platform picks.
        const int t = view.DetailsView()->fontMetrics().horizontalAdvance(QLatin1Char('T'));
        EXPECT_EQ(view.DetailsView()->header()->sectionSize(0), 15 * t);
        // Column 4 may be wider than seven letters, so its exact value is checked against
        // InitialColumnWidth.
        EXPECT_GE(view.DetailsView()->header()->sectionSize(4), 7 * t);
        EXPECT_EQ(view.DetailsView()->header()->sectionSize(4), view.InitialColumnWidth(4));
        // 222 is simply a width unlike the initial ones. The view is destroyed at the end of this
        // block, and a new one has to find the width in the settings.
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
    // The count was just set to 3, so columns 0 to 2 count as recorded, and now the width of
    // column 1 is missing. No view is alive at this point that could write over these values.
    platform::Settings("Marivane", k::kStateColumnWidth.section).Remove(platform::SettingName(k::kStateColumnWidth, 1));
    CMarivaneView view(doc_);
    const int t = view.DetailsView()->fontMetrics().horizontalAdvance(QLatin1Char('T'));
    // Column 1 is below the count but has no width, so it gets 100. Column 2 still has 222 from
    // the first view, and column 6 lies past the count and takes its initial width.
    EXPECT_EQ(view.DetailsView()->header()->sectionSize(1), 100);
    EXPECT_EQ(view.DetailsView()->header()->sectionSize(2), 222);
    EXPECT_EQ(view.DetailsView()->header()->sectionSize(6), 15 * t);
}

TEST_F(Views, ChildItemsAreSharedWithItemsAlreadyRead)
{
    const int folder = MakeFolder();
    // The count before and after shows whether reading the children made second entries for
    // records already in the table.
    const int before = doc_->ItemCount();
    const std::vector<int> children = ReadChildItems(*doc_, folder);
    EXPECT_EQ(children, sites_);
    EXPECT_EQ(doc_->ItemCount(), before);
    // A record is looked up by its file and its number together, because two site files are open
    // and a number alone does not say which one is meant.
    EXPECT_EQ(FindRecordItem(*doc_, doc_->GetItem(sites_[2])->m_iFileType, doc_->GetItem(sites_[2])->m_Ptr.m_iRecord),
              sites_[2]);
}

// ---- property bar ----

#include "explorer/ui/views/PropertyBar.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Adds a visible property bar over the five sites. The folder is made in SetUp, so these tests
// start with sites_ filled and must not call MakeFolder again.
class Bar : public Views {
protected:
    void SetUp() override
    {
        Views::SetUp();
        MakeFolder();
        bar_ = std::make_unique<CPropertyBar>(doc_);
        bar_->show();
        // Without an active window no edit gets the keyboard focus, and the hasFocus checks would
        // fail.
        QApplication::setActiveWindow(bar_.get());
    }
    void TearDown() override
    {
        // The bar points to the document, which the sandbox owns, so it has to go before the
        // sandbox does.
        bar_.reset();
        Views::TearDown();
    }
    // Imitates typing. setText emits textChanged but not textEdited, so the signal is sent by hand
    // for the bar to notice an edit. setText also passes by the validator, which lets values out
    // of range reach Confirm.
    void Type(CPropertyBar::Field f, const QString& text)
    {
        bar_->FieldEdit(f)->Edit()->setText(text);
        Q_EMIT bar_->FieldEdit(f)->Edit()->textEdited(text);
    }
    // Reads the record back from the file instead of the table, so it shows what was really
    // written. The sign, hours and minutes are joined without padding: Tokyo at +09:00 gives
    // "Tokyo|139|28|190|40|4".
    std::string FileBytes(int item)
    {
        CLocationData d(CLocationFile::GetNoteSize());
        CLocationDataPtr p;
        const CSiteItem* it = doc_->GetItem(item);
        EXPECT_TRUE(doc_->File(it->m_iFileType)->ReadData(it->m_Ptr.m_iRecord, &d, &p));
        return d.m_strName1 + "|" + std::to_string(d.m_Position.m_uiLongitudeD) + "|" +
               std::to_string(d.m_Position.m_uiLongitudeS) + "|" + std::to_string(d.m_iTimeDifferencePlus) +
               std::to_string(d.m_iTimeDifferenceH) + std::to_string(d.m_iTimeDifferenceM) + "|" +
               std::to_string(d.m_Position.m_iLandHeight) + "|" + std::to_string(d.m_iDstCode);
    }
    std::unique_ptr<CPropertyBar> bar_;
};

} // namespace

TEST_F(Bar, FieldRangesAndMessages)
{
    using F = CPropertyBar::Field;
    // The cases run in order on one site, and accepted values stay for the cases after them. The
    // limits apply to the whole value: 180°00′00″ passes while 180°00′01″ is refused, and the
    // focus then goes to the degrees although the second was the one too many. A number too long
    // for an integer gets the same message as letters or an empty field, and blanks around a
    // number are allowed.
    const struct {
        std::vector<std::pair<F, const char*>> typed;
        bool accepted;
        const char* message; // part of the message shown
        F focus;
    } cases[] = {
        {{{F::kLonD, "180"}, {F::kLonM, "0"}, {F::kLonS, "1"}}, false, "東経180°00’00”", F::kLonD},
        {{{F::kLonD, "180"}, {F::kLonM, "0"}, {F::kLonS, "0"}}, true, "", F::kLonD},
        {{{F::kLonD, "181"}}, false, "0 から 180 まで", F::kLonD},
        {{{F::kLatD, "90"}, {F::kLatS, "1"}}, false, "北緯90°00’00”", F::kLatD},
        {{{F::kLatM, "60"}}, false, "0 から 59 まで", F::kLatM},
        {{{F::kTdH, "15"}}, false, "-14 から 14 まで", F::kTdH},
        {{{F::kTdH, "-5"}, {F::kTdM, "30"}}, true, "", F::kTdH},
        {{{F::kHeight, "-500"}}, true, "", F::kHeight},
        {{{F::kHeight, "-501"}}, false, "-500 から 9999 まで", F::kHeight},
        {{{F::kHeight, "12a"}}, false, "整数を入力してください", F::kHeight},
        {{{F::kLonS, ""}}, false, "整数を入力してください", F::kLonS},
        {{{F::kTdM, "99999999999999999999"}}, false, "整数を入力してください", F::kTdM},
        {{{F::kLatS, " 7 "}}, true, "", F::kLatS},
    };
    const int site = sites_[0];
    for (const auto& c : cases) {
        // Loads the stored values again, so what a refused case typed does not leak into the next
        // one.
        bar_->ShowRecord(site);
        const std::string before = FileBytes(site);
        // Cleared per case so that exactly one message can be expected from a refusal.
        prompt_.messages.clear();
        for (const auto& [f, text] : c.typed) Type(f, QString::fromUtf8(text));
        ASSERT_TRUE(bar_->IsModified());
        EXPECT_EQ(bar_->Confirm(), c.accepted) << c.message;
        if (c.accepted) {
            EXPECT_TRUE(prompt_.messages.empty());
            EXPECT_FALSE(bar_->IsModified());
        } else {
            ASSERT_EQ(prompt_.messages.size(), 1u) << c.message;
            EXPECT_NE(prompt_.messages[0].text.find(c.message), std::string::npos) << prompt_.messages[0].text;
            // A refusal must change nothing in the file and keep the typed text, so the user can
            // correct it in the field that has the focus.
            EXPECT_EQ(FileBytes(site), before) << c.message;
            EXPECT_TRUE(bar_->IsModified());
            EXPECT_TRUE(bar_->FieldEdit(c.focus)->Edit()->hasFocus()) << c.message;
        }
    }
    const CLocationData& d = doc_->GetItem(site)->m_Data;
    // The typed -5 is stored as a sign of 0 and 5 hours, with the 30 minutes beside them.
    EXPECT_EQ(d.m_iTimeDifferencePlus, 0);
    EXPECT_EQ(d.m_iTimeDifferenceH, 5);
    EXPECT_EQ(d.m_iTimeDifferenceM, 30);
    EXPECT_EQ(d.m_Position.m_iLandHeight, -500);
    EXPECT_EQ(d.m_Position.m_uiLongitudeD, 180u);
    // The file agrees with the table: 180 degrees, 0 seconds, "0530" for -05:30, the height -500
    // and rule 4, which no case touched.
    EXPECT_EQ(FileBytes(site), d.m_strName1 + "|180|0|0530|-500|4");
}

TEST_F(Bar, RuleListNamesThePoleAndMinusZeroHoursRoundTrip)
{
    // Index 2 is chosen below, so the list needs at least three rules.
    ASSERT_GE(bar_->DstList()->count(), 3);
    const int site = sites_[2]; // +00:00, rule 0
    // Makes the offset -00:30 in the table entry, which is where ShowRecord takes it from.
    doc_->GetItem(site)->m_Data.m_iTimeDifferencePlus = 0;
    doc_->GetItem(site)->m_Data.m_iTimeDifferenceM = 30;
    bar_->ShowRecord(site);
    // The hours field carries the sign of the whole offset. With zero hours it has to show "-0",
    // since a plain 0 would turn -00:30 into +00:30 on the next Confirm.
    EXPECT_EQ(bar_->FieldEdit(CPropertyBar::kTdH)->Edit()->text(), QStringLiteral("-0"));
    bar_->DstList()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so the test
    // sends it.
    Q_EMIT bar_->DstList()->activated(2);
    bar_->PoleSouth()->click();
    bar_->Name2()->setText(QStringLiteral("南"));
    Q_EMIT bar_->Name2()->textEdited(bar_->Name2()->text());
    ASSERT_TRUE(bar_->Confirm());
    const CLocationData& d = doc_->GetItem(site)->m_Data;
    EXPECT_EQ(d.m_iDstCode, 2);
    EXPECT_EQ(d.m_Notes[0], 1);
    EXPECT_EQ(d.m_strName2, viewstest::Sjis("南"));
    // The time fields were not edited here, and the minus sign must survive a Confirm that writes
    // other fields.
    EXPECT_EQ(d.m_iTimeDifferencePlus, 0);
    EXPECT_EQ(d.m_iTimeDifferenceM, 30);
    EXPECT_EQ(doc_->FormatItemText(site, 5), QStringLiteral("-00：30"));
    // A rule code past the table shows no rule and is kept as it is.
    doc_->GetItem(site)->m_Data.m_iDstCode = 999;
    bar_->ShowRecord(site);
    // No row is current, so there is no list index that could stand for the stored rule.
    EXPECT_EQ(bar_->DstList()->currentIndex(), -1);
    // Some other field has to change, or Confirm would have nothing to write and the check of the
    // rule would prove nothing.
    Type(CPropertyBar::kHeight, QStringLiteral("5"));
    ASSERT_TRUE(bar_->Confirm());
    EXPECT_EQ(doc_->GetItem(site)->m_Data.m_iDstCode, 999);
}

TEST_F(Bar, StatesOfNoneSeveralRootFolderAndSite)
{
    // With both notify states on, a disabled notify button in the cases below is due to the kind
    // of record shown.
    bar_->SetNotifyState(true, true);
    // Each row is a kind of handle with what it allows. Only a site opens the two data pages and
    // the notify buttons; a folder still allows new names and a text copy, while a root shows its
    // name but allows neither.
    const struct {
        int handle;
        QString name1;
        bool namesEditable, pages, textCopy, notify;
    } cases[] = {
        {CPropertyBar::kNoRecord, QStringLiteral("観測地が選択されていません。"), false, false, false, false},
        {CPropertyBar::kSeveralRecords, QStringLiteral("複数の観測地が選択されています。"), false, false, false, false},
        {CMarivaneDoc::kStandardRoot, QStringLiteral("観測地"), false, false, false, false},
        {doc_->m_iCurrentFolder, QStringLiteral("Folder"), true, false, true, false},
        {sites_[0], QStringLiteral("Tokyo"), true, true, true, true},
    };
    for (const auto& c : cases) {
        bar_->ShowRecord(c.handle);
        EXPECT_EQ(bar_->Name1()->text(), c.name1);
        EXPECT_EQ(bar_->Name1()->isReadOnly(), !c.namesEditable) << c.handle;
        EXPECT_EQ(bar_->Name2()->isReadOnly(), !c.namesEditable) << c.handle;
        EXPECT_EQ(bar_->Tabs()->widget(0)->isEnabled(), c.pages) << c.handle;
        EXPECT_EQ(bar_->Tabs()->widget(1)->isEnabled(), c.pages) << c.handle;
        EXPECT_EQ(bar_->TextCopyButton()->isEnabled(), c.textCopy) << c.handle;
        EXPECT_EQ(bar_->NotifyButton()->isEnabled(), c.notify) << c.handle;
        EXPECT_EQ(bar_->NotifyExitButton()->isEnabled(), c.notify) << c.handle;
        // A record just shown has no edits, so there is nothing to undo or confirm for any of
        // these kinds.
        EXPECT_FALSE(bar_->UndoButton()->isEnabled());
        EXPECT_FALSE(bar_->ConfirmButton()->isEnabled());
        EXPECT_TRUE(bar_->ExitButton()->isEnabled());
        if (!c.pages) {
            // Without a site neither direction may look chosen, and no hyperlink of the record
            // shown before may remain.
            EXPECT_FALSE(bar_->East()->isChecked() || bar_->West()->isChecked());
            EXPECT_TRUE(bar_->Url()->text().isEmpty());
        }
    }
    // Each control's tooltip is the string with the control's own number.
    EXPECT_EQ(bar_->ConfirmButton()->toolTip(), QStringLiteral("編集内容を確定してファイルに書き込みます"));
    EXPECT_EQ(bar_->FieldEdit(CPropertyBar::kHeight)->Edit()->toolTip(), QStringLiteral("標高 (-500～9999 m)"));
    EXPECT_EQ(bar_->ConfirmButton()->text(), QStringLiteral("変更を確定(&F)"));
    // A folder's names are confirmed without touching its other fields.
    const int folder = doc_->m_iCurrentFolder;
    // A copy and not a reference, because Confirm changes the entry that a reference would show.
    const CLocationData before = doc_->GetItem(folder)->m_Data;
    bar_->ShowRecord(folder);
    bar_->Name1()->setText(QStringLiteral("Renamed"));
    Q_EMIT bar_->Name1()->textEdited(QStringLiteral("Renamed"));
    EXPECT_TRUE(bar_->UndoButton()->isEnabled());
    ASSERT_TRUE(bar_->Confirm());
    EXPECT_EQ(doc_->GetItem(folder)->m_Data.m_strName1, "Renamed");
    EXPECT_EQ(doc_->GetItem(folder)->m_Data.m_Position.m_iLandHeight, before.m_Position.m_iLandHeight);
    EXPECT_EQ(doc_->GetItem(folder)->m_Data.m_strUrl, before.m_strUrl);
}

TEST_F(Bar, ChangesMadeElsewhereAreNotWrittenBack)
{
    // A rename in the list while the bar shows the site without edits.
    bar_->ShowRecord(sites_[1]);
    SiteListModel model(doc_);
    model.Refill();
    // Row 1 is sites_[1], the site in the bar. The rename goes through the document, and the bar,
    // having no edits of its own, takes over the new name.
    ASSERT_TRUE(model.setData(model.index(1, 0), QStringLiteral("Renamed")));
    EXPECT_EQ(bar_->Name1()->text(), QStringLiteral("Renamed"));
    Type(CPropertyBar::kHeight, QStringLiteral("151"));
    // The whole record is written for the height alone, so a bar that still held the old name
    // would put "Austin" back.
    ASSERT_TRUE(bar_->Confirm());
    EXPECT_EQ(doc_->GetItem(sites_[1])->m_Data.m_strName1, "Renamed");
    // Both files reopened: the handle is gone, nothing can be confirmed.
    ASSERT_TRUE(doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen));
    // Item indices belong to the table that was just replaced, so the bar must let go of its
    // handle instead of showing whatever entry now has that number.
    EXPECT_EQ(bar_->Shown(), CPropertyBar::kNoRecord);
    // The list shows the favourites root's children from the new table.
    ASSERT_EQ(model.rowCount(), 1);
    // The model refilled by itself, and its row must hold an index of the new, shorter table.
    EXPECT_LT(model.ItemAt(0), doc_->ItemCount());
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Folder"));
}

TEST_F(Bar, FieldsLeftAloneKeepTheirBytes)
{
    // Bytes the display cannot convert, and a hyperlink past the edit's limit.
    CLocationData& d = doc_->GetItem(sites_[4])->m_Data;
    // 0x81 opens a two-byte character that 0x20 cannot complete, and 0xFF is no character at all.
    // The literal is split because "bad" consists of hex digits, which the escape before it would
    // swallow.
    d.m_strName2 = std::string("\x81\x20" "bad" "\xFF", 6);
    // 3019 bytes, well over the 2084 that kUrlMaxBytes allows.
    d.m_strUrl = "http://example.org/" + std::string(3000, 'u');
    ASSERT_EQ(doc_->UpdateItem(sites_[4]), 1);
    // Copies, because d refers to the live table entry and would follow a damaging Confirm.
    const std::string name2 = d.m_strName2, url = d.m_strUrl;
    bar_->ShowRecord(sites_[4]);
    // Only the height is edited. If Confirm converted the displayed texts back, the broken bytes
    // would be lost and the long hyperlink cut or refused.
    Type(CPropertyBar::kHeight, QStringLiteral("300"));
    ASSERT_TRUE(bar_->Confirm());
    EXPECT_TRUE(prompt_.messages.empty());
    EXPECT_EQ(doc_->GetItem(sites_[4])->m_Data.m_strName2, name2);
    EXPECT_EQ(doc_->GetItem(sites_[4])->m_Data.m_strUrl, url);
    EXPECT_EQ(doc_->GetItem(sites_[4])->m_Data.m_Position.m_iLandHeight, 300);
    // A name made too long by a program's paste is refused with its limit.
    bar_->ShowRecord(sites_[4]);
    // Thirty two-byte characters make 60 bytes. setText is not validated, so Confirm has to
    // measure the name itself, and its message gives the limit of 59.
    bar_->Name1()->setText(QString(30, QChar(0x6771))); // 60 bytes
    Q_EMIT bar_->Name1()->textEdited(bar_->Name1()->text());
    EXPECT_FALSE(bar_->Confirm());
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_NE(prompt_.messages[0].text.find("59"), std::string::npos);
    EXPECT_TRUE(bar_->Name1()->hasFocus());
}

TEST_F(Bar, TakeBackSwitchingTextCopyAndBrowse)
{
    bar_->ShowRecord(sites_[3]);
    Type(CPropertyBar::kHeight, QStringLiteral("1"));
    // Showing another site drops the edit without asking; on the way back the stored height of 776
    // appears, not the 1 typed before.
    bar_->ShowRecord(sites_[4]);
    bar_->ShowRecord(sites_[3]);
    EXPECT_EQ(bar_->FieldEdit(CPropertyBar::kHeight)->Edit()->text(), QStringLiteral("776"));
    Type(CPropertyBar::kHeight, QStringLiteral("2"));
    // Restores the shown record in place, without a change of site, and clears the modified state.
    bar_->TakeBack();
    EXPECT_EQ(bar_->FieldEdit(CPropertyBar::kHeight)->Edit()->text(), QStringLiteral("776"));
    EXPECT_FALSE(bar_->IsModified());

    bar_->TextCopy();
    // The clipboard gets the document's own line for the entry, closed by a Windows line end.
    EXPECT_EQ(QApplication::clipboard()->text(), doc_->FormatItemText(sites_[3], 255) + QStringLiteral("\r\n"));
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Boston  c 経度:")));

    // Queued as the answer to the next file dialog, which the button opens.
    prompt_.paths.push_back("/srv/maps/boston.html");
    bar_->BrowseButton()->click();
    ASSERT_EQ(prompt_.dialogs.size(), 1u);
    EXPECT_EQ(prompt_.dialogs[0].filter, "すべてのファイル (*.*) |*.*||");
    EXPECT_EQ(bar_->Url()->text(), QStringLiteral("/srv/maps/boston.html"));
    // A path picked in the dialog counts as an edit although nobody typed, so Confirm writes it.
    EXPECT_TRUE(bar_->IsModified());
    ASSERT_TRUE(bar_->Confirm());
    EXPECT_EQ(doc_->GetItem(sites_[3])->m_Data.m_strUrl, "/srv/maps/boston.html");
    // Held buttons speed up.
    const CSpinEdit::Accelerations bar{{6000, 5}}, search{{5000, 10}, {10000, 50}};
    // A threshold counts from its exact value on, and the last one reached gives the step: with
    // the search steps, 4999 gives 1, 5000 gives 10 and 10000 gives 50.
    const struct {
        qint64 held;
        int barStep, searchStep;
    } steps[] = {{0, 1, 1}, {4999, 1, 1}, {5000, 1, 10}, {6000, 5, 10}, {9999, 5, 10}, {10000, 5, 50}};
    for (const auto& s : steps) {
        EXPECT_EQ(CSpinEdit::StepFor(s.held, bar), s.barStep) << s.held;
        EXPECT_EQ(CSpinEdit::StepFor(s.held, search), s.searchStep) << s.held;
    }
    // The spin stops at its own range, typing does not.
    bar_->FieldEdit(CPropertyBar::kHeight)->Edit()->setText(QStringLiteral("-100"));
    // A step down from -100 has no effect, though Confirm accepts a typed -500.
    bar_->FieldEdit(CPropertyBar::kHeight)->Step(-1);
    EXPECT_EQ(bar_->FieldEdit(CPropertyBar::kHeight)->Edit()->text(), QStringLiteral("-100"));
    // The Up key takes the same route as the buttons, with a step of 1.
    QTest::keyClick(bar_->FieldEdit(CPropertyBar::kHeight)->Edit(), Qt::Key_Up);
    EXPECT_EQ(bar_->FieldEdit(CPropertyBar::kHeight)->Edit()->text(), QStringLiteral("-99"));
}

// ---- search dialog ----

#include "explorer/ui/views/SearchDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

TEST_F(Views, SearchDialogEnablingRules)
{
    MakeFolder();
    // Search needs at least one criterion that is usable: a name with text, a height, or nearness
    // to a start site. In the third case Near is checked and a text is filled in, yet Search stays
    // off, because there is no start site and the name criterion is off.
    const struct {
        int start; // -1: the folder (no current item)
        bool byName;
        const char* text;
        bool byHeight, near;
        bool search, nearEnabled, nearValue, textField, height;
    } cases[] = {
        {-1, true, "", false, false, false, false, false, true, false},
        {-1, true, "x", false, false, true, false, false, true, false},
        {-1, false, "x", false, true, false, false, false, false, false},
        {-1, false, "", true, false, true, false, false, false, true},
        {0, false, "", false, true, true, true, true, false, false},
        {0, false, "", false, false, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        // Each case sets its start and then builds a new dialog, so no state is carried from one
        // case to the next.
        doc_->m_iCurrentItem = c.start < 0 ? -1 : sites_[size_t(c.start)];
        CSearchDialog dialog(doc_);
        dialog.ByName()->setChecked(c.byName);
        dialog.TextBox()->setEditText(QString::fromUtf8(c.text));
        dialog.ByHeight()->setChecked(c.byHeight);
        // setChecked works on a disabled box too, which is how a case can have Near checked
        // without a start site.
        dialog.Near()->setChecked(c.near);
        // The distance from the first case is its number in a failure message.
        const std::string label = std::to_string(&c - cases);
        EXPECT_EQ(dialog.SearchButton()->isEnabled(), c.search) << label;
        EXPECT_EQ(dialog.Near()->isEnabled(), c.nearEnabled) << label;
        EXPECT_EQ(dialog.NearValue()->isEnabled(), c.nearValue) << label;
        EXPECT_EQ(dialog.TextBox()->isEnabled(), c.textField) << label;
        EXPECT_EQ(dialog.Whole()->isEnabled(), c.textField) << label;
        EXPECT_EQ(dialog.Height()->isEnabled(), c.height) << label;
        EXPECT_FALSE(dialog.StopButton()->isEnabled());
        EXPECT_TRUE(dialog.CloseButton()->isEnabled());
        EXPECT_EQ(dialog.ResultBox()->title(), QStringLiteral("検索結果"));
    }
}

TEST_F(Views, SearchFindsContinuesAndReportsNotFound)
{
    const int folder = MakeFolder();
    doc_->m_iCurrentItem = -1; // starts from the current folder
    CSearchDialog dialog(doc_);
    // Watches the document, since a found entry is announced through its notice and not by the
    // dialog alone.
    QSignalSpy notices(doc_, &CMarivaneDoc::notice);
    dialog.ByName()->setChecked(true);
    dialog.Whole()->setChecked(true);
    dialog.TextBox()->setEditText(QStringLiteral("austin"));
    dialog.StartSearch();
    // A whole name ignores the case of A-Z: "Austin" comes first.
    ASSERT_EQ(dialog.FoundItem(), sites_[1]);
    // Success is a beep without a message. A search that finds nothing shows a message with the
    // error icon instead, as checked further down.
    EXPECT_EQ(prompt_.beeps, 1);
    EXPECT_TRUE(prompt_.messages.empty());
    ASSERT_GE(notices.count(), 1);
    EXPECT_EQ(notices.last().at(0).toInt(), int(CMarivaneDoc::kShowItem));
    EXPECT_EQ(notices.last().at(1).toInt(), sites_[1]);
    // The result line is name one followed by name two in brackets.
    EXPECT_EQ(dialog.ResultLine(0)->text(), QStringLiteral("Austin (b)"));
    // The next run continues from the entry found.
    dialog.StartSearch();
    EXPECT_EQ(dialog.FoundItem(), sites_[2]);
    // The entry found becomes the new start, so pressing Search again walks on instead of finding
    // Austin once more.
    EXPECT_EQ(dialog.StartItem(), sites_[2]);
    // Part of a name is case-sensitive: "AUS" finds nothing.
    dialog.Part()->setChecked(true);
    dialog.TextBox()->setEditText(QStringLiteral("AUS"));
    dialog.StartSearch();
    EXPECT_EQ(dialog.FoundItem(), -1);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0].text, "指定された条件に該当する観測地情報は検出できませんでした。");
    EXPECT_EQ(prompt_.messages[0].icon, platform::Icon::Error);
    // A search without a result leaves the start where it was.
    EXPECT_EQ(dialog.StartItem(), sites_[2]);
    EXPECT_FALSE(dialog.IsSearching());
    // The criteria and the history are kept.
    EXPECT_EQ(doc_->m_ctrl.m_strSearchText, "AUS");
    EXPECT_EQ(doc_->m_ctrl.m_iSearchTextCondition, 1);
    // The newest text stands first, and "austin" is listed once although it was searched twice.
    EXPECT_EQ(dialog.HistoryTexts(), (std::vector<std::string>{"AUS", "austin"}));
    dialog.CloseDialog();
    // After CloseDialog the same list has to come back from the settings, where the next dialog
    // finds it.
    EXPECT_EQ(CMarivaneCtrl::LoadSearchHistory(), (std::vector<std::string>{"AUS", "austin"}));
    (void)folder;

    // A twenty-first distinct text pushes the oldest out when the dialog closes.
    std::vector<std::string> twenty;
    // The list runs from the newest to the oldest, so t19 is the oldest. Adding "new" at the front
    // pushes it out and leaves t18 last.
    for (int i = 0; i < 20; ++i) twenty.push_back("t" + std::to_string(i));
    CMarivaneCtrl::SaveSearchHistory(twenty);
    CSearchDialog again(doc_);
    ASSERT_EQ(again.TextBox()->count(), 20);
    again.ByName()->setChecked(true);
    again.TextBox()->setEditText(QStringLiteral("new"));
    again.StartSearch();
    again.CloseDialog();
    const std::vector<std::string> kept = CMarivaneCtrl::LoadSearchHistory();
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.front(), "new");
    EXPECT_EQ(kept.back(), "t18");
}

TEST_F(Views, SearchOutOfRangeValueDoesNotStartAndStopEndsTheWalk)
{
    MakeFolder();
    CSearchDialog dialog(doc_);
    dialog.ByName()->setChecked(false);
    dialog.ByHeight()->setChecked(true);
    // One more than the highest value allowed. The check comes before the walk: one message, no
    // notice and no beep.
    dialog.Height()->Edit()->setText(QStringLiteral("10000"));
    QSignalSpy notices(doc_, &CMarivaneDoc::notice);
    dialog.StartSearch();
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_NE(prompt_.messages[0].text.find("0 から 9999"), std::string::npos);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(prompt_.beeps, 0);

    // A walk that finds nothing over many entries, stopped from the event loop.
    for (int i = 0; i < 300; ++i) {
        SiteSpec s;
        s.name1 = "x" + std::to_string(i);
        sandbox_->Add(CMarivaneDoc::kStandardRoot, s);
    }
    prompt_.messages.clear();
    dialog.Height()->Edit()->setText(QStringLiteral("9999"));
    bool sawSearching = false;
    // A timer of zero fires when events are next processed. StartSearch returns only after the
    // walk, so the lambda runs in the middle of it and sees the dialog as a user would. The 300
    // entries added above keep the walk going long enough.
    QTimer::singleShot(0, &dialog, [&] {
        sawSearching = dialog.IsSearching() && dialog.StopButton()->isEnabled() &&
                       !dialog.SearchButton()->isEnabled() && !dialog.CloseButton()->isEnabled() &&
                       dialog.ResultBox()->title() == QStringLiteral("検索中です・・・");
        dialog.StopButton()->click();
    });
    dialog.StartSearch();
    // Proves that StartSearch handles events while it walks; otherwise Stop could not be pressed.
    EXPECT_TRUE(sawSearching);
    EXPECT_FALSE(dialog.IsSearching());
    // A stopped search ends with the same single message as one that found nothing.
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0].text, "指定された条件に該当する観測地情報は検出できませんでした。");
}

// ---- pictures for a person to look at ----

#include <QDir>
#include <QPixmap>

// Renders the widgets to PNG files when MARIVANE_VIEWS_SHOTS names a folder.
TEST_F(Views, RenderToPng)
{
    const char* dir = std::getenv("MARIVANE_VIEWS_SHOTS");
    // Leaves the test here, before any widget is made, so ordinary runs do not need the folder.
    if (!dir) GTEST_SKIP() << "set MARIVANE_VIEWS_SHOTS to a folder to get the pictures";
    QDir().mkpath(QString::fromUtf8(dir));
    MakeFolder();
    // The events are processed before the grab so that layout and painting are finished.
    auto save = [&](QWidget& w, const char* name) {
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + QLatin1String(name)));
    };
    CMarivaneView view(doc_);
    view.resize(900, 260);
    view.Refresh();
    const char* names[] = {"list-large.png", "list-small.png", "list-list.png", "list-details.png"};
    // The style numbers 0 to 3 go with the file names in the same order.
    for (int style = 0; style < 4; ++style) {
        view.SetStyle(style);
        view.SelectItem(sites_[1]);
        save(view, names[style]);
    }
    CPropertyBar bar(doc_);
    bar.resize(640, 300);
    bar.ShowRecord(sites_[0]);
    save(bar, "bar-site.png");
    bar.Tabs()->setCurrentIndex(1);
    save(bar, "bar-link.png");
    bar.Tabs()->setCurrentIndex(2);
    save(bar, "bar-tarvo.png");
    bar.Tabs()->setCurrentIndex(0);
    bar.ShowRecord(CPropertyBar::kSeveralRecords);
    save(bar, "bar-several.png");
    // Set before the dialog is built, because Near can only be used with a start site.
    doc_->m_iCurrentItem = sites_[0];
    CSearchDialog dialog(doc_);
    dialog.Near()->setChecked(true);
    save(dialog, "search.png");
}

// ---- edit commands ----

TEST_F(Views, CopyPasteCutAndDeleteWithTheirEnableRules)
{
    const int folder = MakeFolder();
    const int empty = sandbox_->Add(folder, viewstest::FolderSpec("Empty"));
    CMarivaneView view(doc_);
    view.Refresh();
    // The clipboard belongs to the whole process and may hold what an earlier test copied.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(view.CanCopy());
    EXPECT_FALSE(view.CanPaste());
    view.SelectItem(sites_[0]);
    // Two entries may be copied together, but a rename needs a single one.
    view.SelectionModel()->select(view.Model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(view.CanCopy());
    EXPECT_FALSE(view.CanRename());
    ASSERT_TRUE(view.OnEditCopy());
    // Several selected, or one site: no paste.
    EXPECT_FALSE(view.CanPaste());
    view.SelectItem(sites_[0]);
    EXPECT_FALSE(view.CanPaste());
    // One folder selected: into that folder, as its first children.
    QSignalSpy inserted(doc_, &CMarivaneDoc::itemsInserted);
    view.SelectItem(empty);
    // The selection decides where a paste goes: one folder takes it in, no selection means the
    // shown folder, and a site or several entries rule it out.
    ASSERT_TRUE(view.CanPaste());
    ASSERT_TRUE(view.OnEditPaste());
    // The two copies went into the subfolder, so the shown list keeps its six rows, and both
    // copies share one announcement that names the receiving folder.
    EXPECT_EQ(view.Model()->rowCount(), 6);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].toInt(), empty);
    std::vector<std::string> names;
    for (int item : ReadChildItems(*doc_, empty)) names.push_back(doc_->GetItem(item)->m_Data.m_strName1);
    EXPECT_EQ(names, (std::vector<std::string>{"Tokyo", "Austin"}));
    // Nothing selected: into the shown folder, after its last child.
    view.SelectionModel()->clearSelection();
    // The six rows become eight, and the second copy, Austin, is last in row 7.
    ASSERT_TRUE(view.OnEditPaste());
    EXPECT_EQ(view.Model()->rowCount(), 8);
    EXPECT_EQ(view.Model()->index(7, 0).data().toString(), QStringLiteral("Austin"));
    // The document's own chain of children must agree with the rows on screen.
    EXPECT_EQ(ReadChildItems(*doc_, folder).size(), 8u);

    // Cut: the copy goes to the clipboard and the entries leave the folder.
    view.SelectItem(sites_[3]);
    // Row 4 is Delhi, next to Boston, which SelectItem chose.
    view.SelectionModel()->select(view.Model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy deleted(doc_, &CMarivaneDoc::itemRemoved);
    ASSERT_TRUE(view.OnEditCut());
    EXPECT_EQ(deleted.count(), 2); // one announcement per entry
    EXPECT_EQ(view.Model()->rowCount(), 6);
    // Reads the folder from the document again, so the names below test the links between the
    // entries and not just the rows that were removed.
    view.Refresh();
    names.clear();
    for (int r = 0; r < view.Model()->rowCount(); ++r)
        names.push_back(view.Model()->index(r, 0).data().toString().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Tokyo", "Austin", "austin", "Empty", "Tokyo", "Austin"}));
    // Deleting the first and the last child keeps the links sound.
    view.SelectItem(view.Model()->ItemAt(0));
    // Row 0 is the original Tokyo and row 5 the pasted Austin, the two ends of the chain.
    view.SelectionModel()->select(view.Model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Created after the selection is made, so the last report comes from the deletion.
    QSignalSpy shown(&view, &CMarivaneView::showRecord);
    view.OnEditDelete();
    // The bar lets go of the deleted entries.
    ASSERT_GE(shown.count(), 1);
    EXPECT_EQ(shown.last().at(0).toInt(), CMarivaneView::kNoRecord);
    view.Refresh();
    EXPECT_EQ(view.Model()->rowCount(), 4);
    EXPECT_EQ(view.Model()->index(0, 0).data().toString(), QStringLiteral("Austin"));
    // The cut entries paste back.
    view.SelectionModel()->clearSelection();
    // The clipboard still holds the cut Boston and Delhi. They follow the four entries left, so
    // Delhi lands in row 5.
    ASSERT_TRUE(view.OnEditPaste());
    EXPECT_EQ(view.Model()->index(5, 0).data().toString(), QStringLiteral("Delhi"));
}

TEST_F(Views, DropsGoIntoFoldersNeverIntoSites)
{
    const int folder = MakeFolder();
    const int sub = sandbox_->Add(folder, viewstest::FolderSpec("Sub"));
    CMarivaneView view(doc_);
    view.resize(600, 400);
    // The view needs a size and has to be shown, or the item rectangles used as drop points would
    // mean nothing.
    view.show();
    view.Refresh();
    // Packs an entry the way a drag would, without a real drag and its own event loop.
    auto dragOf = [&](int item) {
        auto data = std::make_unique<QMimeData>();
        EXPECT_TRUE(doc_->PutOnTransfer(0, {item}, nullptr, data.get(), nullptr, nullptr));
        return data;
    };
    // Finds the row anew each time, since the drops before it add entries, and lets pending layout
    // finish before asking for the rectangle.
    auto centre = [&](int item) {
        QApplication::processEvents();
        return view.ActiveView()->visualRect(view.Model()->index(view.Model()->RowOf(item), 0)).center();
    };
    // Without a key a drop moves, with Ctrl it copies. Over a folder it goes inside. Over a site
    // it is refused in the details and list styles, while large icons treat it as a drop into the
    // shown folder, like one on empty space.
    const struct {
        int style;
        int onto; // item under the pointer, -1 empty space
        Qt::KeyboardModifiers keys;
        Qt::DropAction expected;
        int receiver;
    } cases[] = {
        {CMarivaneView::kDetails, sub, Qt::NoModifier, Qt::MoveAction, sub},
        {CMarivaneView::kDetails, sub, Qt::ControlModifier, Qt::CopyAction, sub},
        {CMarivaneView::kDetails, sites_[1], Qt::NoModifier, Qt::IgnoreAction, -1},
        {CMarivaneView::kList, sites_[1], Qt::ControlModifier, Qt::IgnoreAction, -1},
        {CMarivaneView::kLargeIcons, sites_[1], Qt::ControlModifier, Qt::CopyAction, folder},
        {CMarivaneView::kSmallIcons, sub, Qt::NoModifier, Qt::MoveAction, sub},
        {CMarivaneView::kDetails, -1, Qt::NoModifier, Qt::MoveAction, folder},
    };
    for (const auto& c : cases) {
        view.SetStyle(c.style);
        view.Refresh();
        // The view is 600 by 400, so this point near the lower right corner lies clear of the
        // entries.
        const QPoint pos = c.onto >= 0 ? centre(c.onto) : QPoint(590, 390);
        auto data = dragOf(sites_[0]);
        // A refused drop has no receiver, so the shown folder is counted to prove that it did not
        // change.
        const size_t before = ReadChildItems(*doc_, c.receiver >= 0 ? c.receiver : folder).size();
        QSignalSpy inserted(doc_, &CMarivaneDoc::itemsInserted);
        EXPECT_EQ(view.Drop(view.ActiveView(), data.get(), pos, c.keys), c.expected) << (&c - cases);
        if (c.receiver >= 0) {
            // One entry more even for a move within the same folder: Drop inserts the new entry
            // and returns the action but does not remove the source. That is why sites_[0] can be
            // dragged in each case.
            EXPECT_EQ(ReadChildItems(*doc_, c.receiver).size(), before + 1) << (&c - cases);
            ASSERT_EQ(inserted.count(), 1);
            EXPECT_EQ(inserted[0][0].toInt(), c.receiver);
        } else {
            EXPECT_EQ(inserted.count(), 0);
            EXPECT_EQ(ReadChildItems(*doc_, folder).size(), before);
        }
    }
    // In large icons a drop that carries places puts the icons there.
    {
        view.SetStyle(CMarivaneView::kLargeIcons);
        view.Refresh();
        QApplication::processEvents();
        auto data = std::make_unique<QMimeData>();
        // Only the distance between the two places matters: the second icon belongs 40 to the
        // right of the first and 120 below it.
        const std::vector<QPoint> places = {QPoint(0, 0), QPoint(40, 120)};
        ASSERT_TRUE(doc_->PutOnTransfer(CMarivaneDoc::kPointsRelative, {sites_[2], sites_[3]}, &places, data.get(),
                                        nullptr, nullptr));
        const QPoint drop(200, 150);
        ASSERT_EQ(view.Drop(view.ActiveView(), data.get(), drop, Qt::ControlModifier), Qt::CopyAction);
        QApplication::processEvents();
        const int rows = view.Model()->rowCount();
        // The dropped entries are the last two rows, in the order they were packed.
        const QRect a = view.ActiveView()->visualRect(view.Model()->index(rows - 2, 0));
        const QRect b = view.ActiveView()->visualRect(view.Model()->index(rows - 1, 0));
        // The distance is kept exactly, while the first icon may lie up to 8 pixels from the drop
        // point.
        EXPECT_EQ(b.topLeft() - a.topLeft(), QPoint(40, 120));
        EXPECT_LE((a.topLeft() - drop).manhattanLength(), 8) << a.x() << "," << a.y();
    }
    // A drag with the right button asks; cancelling changes nothing.
    view.SetStyle(CMarivaneView::kDetails);
    // Tries a cancelled choice and a copy. The hook answers in place of the menu, Drop returns its
    // choice, and only the copy adds an entry.
    for (Qt::DropAction choice : {Qt::IgnoreAction, Qt::CopyAction}) {
        auto data = dragOf(sites_[0]);
        const size_t before = ReadChildItems(*doc_, sub).size();
        int asked = 0;
        view.m_chooseDropAction = [&](const QPoint&) {
            ++asked;
            return choice;
        };
        view.SetRightButtonDrag(true);
        EXPECT_EQ(view.Drop(view.ActiveView(), data.get(), centre(sub), Qt::NoModifier), choice);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ReadChildItems(*doc_, sub).size(), before + (choice == Qt::CopyAction ? 1 : 0));
    }
    // The context menu: from the keyboard near the top-left corner.
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    view.SetContextMenu(&menu);
    // The event names the point (300, 300), but a keyboard request has no pointer behind it, so
    // the menu must open 5 pixels inside the viewport's corner instead.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(300, 300), QPoint(300, 300));
    QApplication::sendEvent(view.ActiveView()->viewport(), &key);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.pos(), view.ActiveView()->viewport()->mapToGlobal(QPoint(5, 5)));
    menu.hide();
    // Data of other programs is refused.
    QMimeData text;
    text.setText(QStringLiteral("Tokyo"));
    // Dropped over a folder that would accept entries, so the refusal is due to the data alone.
    EXPECT_EQ(view.Drop(view.ActiveView(), &text, centre(sub), Qt::NoModifier), Qt::IgnoreAction);
}

// ---- a document without files, handles out of the table ----

TEST_F(Views, NothingBreaksWithoutFilesOrWithForeignHandles)
{
    CMarivaneDoc bare(false); // started for a client: no files until asked
    CMarivaneView view(&bare);
    view.Refresh();
    EXPECT_EQ(view.Model()->rowCount(), 0);
    EXPECT_FALSE(view.CanPaste());
    // With no rows there is no selection, and the command must simply return.
    view.OnEditDelete();
    EXPECT_FALSE(view.OnEditPaste());
    CPropertyBar bar(&bare);
    // Once files are open the table starts with the two roots, so 0 and 1 would be valid there.
    // Here the table is empty, and even they must show a read-only bar that cannot confirm.
    for (int handle : {0, 1, 12345, -7, CPropertyBar::kSeveralRecords}) {
        bar.ShowRecord(handle);
        EXPECT_TRUE(bar.Name1()->isReadOnly());
        EXPECT_FALSE(bar.Confirm());
    }
    CSearchDialog dialog(&bare);
    // A valid criterion, so the search gets past its checks and has to cope with having nothing to
    // walk through.
    dialog.ByHeight()->setChecked(true);
    dialog.Height()->Edit()->setText(QStringLiteral("100"));
    dialog.StartSearch();
    EXPECT_FALSE(dialog.IsSearching());
    EXPECT_EQ(dialog.FoundItem(), -1);

    // A handle far past the table in the real document.
    MakeFolder();
    CPropertyBar real(doc_);
    // The bar must compare the handle with the size of the table before using it, and fall back to
    // showing no record.
    real.ShowRecord(doc_->ItemCount() + 100);
    EXPECT_EQ(real.Shown(), CPropertyBar::kNoRecord);
    SiteListModel model(doc_);
    doc_->m_iCurrentFolder = sites_[0]; // a site is no folder: an empty list
    model.Refill();
    EXPECT_EQ(model.rowCount(), 0);
    // An index past the table gets the same answer as a site: an empty list instead of a read out
    // of bounds.
    doc_->m_iCurrentFolder = 99999;
    model.Refill();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(Views, AnEntryFoundDeepInsideComesWithItsFoldersRead)
{
    const int folder = MakeFolder();
    const int sub = sandbox_->Add(folder, viewstest::FolderSpec("Sub"));
    SiteSpec deep;
    deep.name1 = "Deep";
    const int deepItem = sandbox_->Add(sub, deep);
    const CSiteItem* it = doc_->GetItem(deepItem);
    // Copied out now, because the pointer and the item indices do not outlive the table that
    // OpenFiles replaces. The file and the record number still name the same entry afterwards.
    const int type = it->m_iFileType, record = it->m_Ptr.m_iRecord;
    // A fresh document state: only the two roots are in the table.
    ASSERT_TRUE(doc_->OpenFiles(CMarivaneDoc::kOpenAfterOpen));
    ASSERT_EQ(doc_->ItemCount(), 2);
    doc_->m_iCurrentItem = -1;
    // The search starts at the root, two folder levels above the entry it has to find.
    doc_->m_iCurrentFolder = CMarivaneDoc::kFavoriteRoot;
    CSearchDialog dialog(doc_);
    dialog.ByName()->setChecked(true);
    dialog.TextBox()->setEditText(QStringLiteral("Deep"));
    dialog.StartSearch();
    const int found = dialog.FoundItem();
    ASSERT_GE(found, 0);
    // The new index need not equal the old one, so the entry is recognised by its record and file.
    EXPECT_EQ(doc_->GetItem(found)->m_Ptr.m_iRecord, record);
    EXPECT_EQ(doc_->GetItem(found)->m_iFileType, type);
    // Every folder above it has its children in the table, the entry among them.
    const std::vector<int> top = ReadChildItems(*doc_, CMarivaneDoc::kFavoriteRoot);
    ASSERT_EQ(top.size(), 1u);
    const std::vector<int> inner = ReadChildItems(*doc_, top[0]);
    // The five sites and Sub, which was added last and is therefore inner[5].
    ASSERT_EQ(inner.size(), 6u);
    // The same index comes back, so the search entered the record as a regular child of its folder
    // and did not leave a second, loose entry for it.
    EXPECT_EQ(ReadChildItems(*doc_, inner[5]), std::vector<int>{found});
    const int before = doc_->ItemCount();
    ReadChildItems(*doc_, inner[5]);
    EXPECT_EQ(doc_->ItemCount(), before);
    (void)folder;
    (void)sub;
}
