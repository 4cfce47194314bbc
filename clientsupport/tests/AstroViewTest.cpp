// Sites dragged from the explorer's own document onto a client's view: the
// view takes exactly one site, shows the transfer's drag image while the drag
// hovers, and hands the site to its document once.
#include "clientsupport/AstroDoc.h"
#include "clientsupport/AstroView.h"
#include "explorer/core/MarivaneDoc.h"
#include "explorer/core/TransferBlock.h"
#include "explorer/core/testing/PrivateUser.h"
#include "explorer/resources/StringTable.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <new>

namespace {

using explorertest::Sjis;
namespace fs = std::filesystem;

// The client's document: notes the name and height of every site handed.
class SiteDoc : public CAstroDoc {
public:
    SiteDoc() = default;
    // Lets a test choose how the document gets its reader, or fails to get one.
    explicit SiteDoc(const ReaderFactory& factory) : CAstroDoc(factory, nullptr) {}
    // Reads the site from the reader while the view's drop loop stands on it. The non-zero answer
    // tells the view that a site was taken, which makes it update the document's views.
    int OnDropSite() override
    {
        std::string name;
        long height = -1;
        EXPECT_TRUE(Reader().GetObsName1(name));
        EXPECT_TRUE(Reader().GetLong("LandHeight", height));
        dropped.push_back(name + "@" + std::to_string(height));
        return 1;
    }
    // One entry for each call, in drop order, such as h@3776; a site handed twice would show up as
    // two entries.
    std::vector<std::string> dropped;
};

// Counts the update requests and still lets the base class repaint.
class SiteView : public CAstroView {
public:
    using CAstroView::CAstroView;
    void OnUpdate(CAstroView* sender) override
    {
        ++updates;
        CAstroView::OnUpdate(sender);
    }
    int updates = 0;
};

// Each test gets an explorer document with a small favourites tree of its own. That document makes
// the drags, and the helpers send them to the view as Qt events, so the protected handlers run
// through Qt's own dispatch.
class AstroView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv, so they have to outlive SetUp.
        static int argc = 1;
        static char name[] = "clientsupport_test";
        static char* argv[] = {name, nullptr};
        // The first test creates the application and later ones in the same process share it; it
        // is left undeleted.
        if (!QApplication::instance()) new QApplication(argc, argv);
        // Made before the explorer document and released after it in TearDown, so the document
        // lives wholly within the private user.
        user_ = std::make_unique<explorertest::PrivateUser>("view");
        ASSERT_TRUE(InstallProgramIdentity());
        explorer_ = std::make_unique<CMarivaneDoc>(true);
        ASSERT_TRUE(explorer_->OnNewDocument());
        // F: two sites and an empty folder; G: one site; h and k: lone sites.
        f_ = Add(CMarivaneDoc::kFavoriteRoot, true, "F", 0);
        Add(f_, false, "f1", 10);
        Add(f_, false, "f2", 20);
        Add(f_, true, "E", 0);
        g_ = Add(CMarivaneDoc::kFavoriteRoot, true, "G", 0);
        Add(g_, false, "g1", 30);
        h_ = Add(CMarivaneDoc::kFavoriteRoot, false, "h", 3776);
        k_ = Add(CMarivaneDoc::kFavoriteRoot, false, "k", 40);
    }
    void TearDown() override
    {
        explorer_.reset();
        user_.reset();
    }
    // Creates the item, fills in its data and stores it with UpdateItem. The position is the same
    // for all items but for the height, which together with the name tells the sites apart in
    // SiteDoc's notes. The returned number is what Drag takes.
    int Add(int folder, bool isFolder, const std::string& name, int height)
    {
        const int item = explorer_->AddItem(isFolder ? 1 : 0, folder, -1, -1);
        CSiteItem* it = explorer_->GetItem(item);
        it->m_Data.m_strName1 = Sjis(name);
        it->m_Data.m_Position.Set(1, 138, 43, 39, 1, 35, 21, 38, height);
        EXPECT_EQ(explorer_->UpdateItem(item), 1);
        return item;
    }
    // A drag of items as the explorer starts it: an 8x6 image, hot spot (3, 2).
    void Drag(const std::vector<int>& items, QMimeData& mime, bool withImage = true)
    {
        // Width and height differ, and so do the hot spot's x and y, so a swap of either pair
        // would show in the positions checked.
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QPoint hot(3, 2);
        ASSERT_TRUE(explorer_->PutOnTransfer(0, items, nullptr, &mime, withImage ? &image : nullptr, &hot));
    }
    // Decodes the block to find the transfer file it refers to, so that a test can check whether
    // the file was deleted or kept.
    static std::string TransferPath(const QMimeData& mime)
    {
        transfer::Block block;
        EXPECT_TRUE(transfer::Decode(mime.data(QString::fromLatin1(CMarivaneDoc::kMimeType)).toStdString(), block));
        return block.path;
    }

    // The events a drag over the view brings; each answers whether it was taken.
    static std::pair<bool, Qt::DropAction> Enter(QWidget& view, const QMimeData& mime, QPoint at)
    {
        // Acceptance and action are separate answers: a drag of several sites is accepted on
        // entering, but with IgnoreAction.
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return {event.isAccepted(), event.dropAction()};
    }
    static std::pair<bool, Qt::DropAction> Move(QWidget& view, const QMimeData& mime, QPoint at)
    {
        QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return {event.isAccepted(), event.dropAction()};
    }
    static bool Drop(QWidget& view, const QMimeData& mime, QPoint at)
    {
        // The actions offered here do not decide the outcome; the view goes by the one it stored
        // at the last enter or move.
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }
    static void Leave(QWidget& view)
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(&view, &event);
    }

    std::unique_ptr<explorertest::PrivateUser> user_;
    std::unique_ptr<CMarivaneDoc> explorer_;
    int f_ = -1, g_ = -1, h_ = -1, k_ = -1;
};

TEST_F(AstroView, OneSiteIsTakenAndHandedOnceWhileTheImageFollowsThePointer)
{
    SiteDoc doc;
    ASSERT_TRUE(doc.HasReader());
    // The second view gets no drag events; it is there to show that a drop updates all views of
    // the document.
    SiteView view(&doc), other(&doc);
    view.resize(200, 150);
    view.show();
    QMimeData mime;
    Drag({h_}, mime);
    // Noted now, so that the file's absence can be checked after the drop.
    const std::string file = TransferPath(mime);
    ASSERT_TRUE(fs::exists(file));

    EXPECT_EQ(Enter(view, mime, {20, 20}), std::make_pair(true, Qt::CopyAction));
    EXPECT_EQ(view.DataCount(), 1);
    ASSERT_NE(view.DragImageOverlay(), nullptr);
    // The image's hot spot sits under the pointer.
    EXPECT_EQ(view.DragImageOverlay()->geometry(), QRect(17, 18, 8, 6));
    EXPECT_TRUE(view.DragImageOverlay()->isVisible());
    EXPECT_EQ(Move(view, mime, {50, 40}), std::make_pair(true, Qt::CopyAction));
    // The point (50, 40) less the hot spot (3, 2).
    EXPECT_EQ(view.DragImageOverlay()->pos(), QPoint(47, 38));
    EXPECT_EQ(view.findChildren<QWidget*>().size(), 1); // moved, not shown twice

    EXPECT_TRUE(Drop(view, mime, {50, 40}));
    EXPECT_EQ(doc.dropped, std::vector<std::string>{"h@3776"});
    EXPECT_EQ(view.DragImageOverlay(), nullptr);
    // The label must be deleted and not just hidden, as a hidden one would still be listed as a
    // child.
    EXPECT_EQ(view.findChildren<QWidget*>().size(), 0);
    EXPECT_EQ(view.updates, 1);
    EXPECT_EQ(other.updates, 1);
    // A drag's transfer file goes with the reader's close.
    EXPECT_FALSE(fs::exists(file));

    // A second drag of the same kind is looked at afresh; one without an
    // image is taken too.
    QMimeData plain;
    // Without image bytes the view makes no label, but it still counts the one site.
    Drag({k_}, plain, false);
    EXPECT_EQ(Enter(view, plain, {5, 5}), std::make_pair(true, Qt::CopyAction));
    EXPECT_EQ(view.DragImageOverlay(), nullptr);
    EXPECT_TRUE(Drop(view, plain, {5, 5}));
    EXPECT_EQ(doc.dropped, (std::vector<std::string>{"h@3776", "k@40"}));
}

TEST_F(AstroView, SeveralSitesShowTheImageButAreRefused)
{
    // What counts is the sites, not the dragged items: the single folder F is refused because it
    // holds two.
    struct Case {
        const char* what;
        std::vector<int> items;
    } cases[] = {
        {"two sites", {h_, k_}},
        {"a folder with two sites", {f_}},
        {"two folders of one and two sites", {g_, f_}},
    };
    // One view serves all the cases, so each also shows that nothing remains of the case before.
    SiteDoc doc;
    SiteView view(&doc);
    view.resize(200, 150);
    view.show();
    for (const Case& c : cases) {
        QMimeData mime;
        Drag(c.items, mime);
        const std::string file = TransferPath(mime);
        // Taken as a drag (so the image can follow), but no drop is welcome.
        EXPECT_EQ(Enter(view, mime, {30, 30}), std::make_pair(true, Qt::IgnoreAction)) << c.what;
        // The last case holds three sites, yet the count is 2, because the reader stops at the
        // second.
        EXPECT_EQ(view.DataCount(), 2) << c.what;
        ASSERT_NE(view.DragImageOverlay(), nullptr) << c.what;
        EXPECT_EQ(view.DragImageOverlay()->pos(), QPoint(27, 28)) << c.what;
        // A refused move is ignored, unlike the enter, but the image goes on following the
        // pointer.
        EXPECT_EQ(Move(view, mime, {60, 50}).first, false) << c.what;
        EXPECT_EQ(view.DragImageOverlay()->pos(), QPoint(57, 48)) << c.what;
        // Dropped anyway: nothing is handed, the image goes, the file stays
        // for its sender.
        EXPECT_FALSE(Drop(view, mime, {60, 50})) << c.what;
        EXPECT_EQ(view.DragImageOverlay(), nullptr) << c.what;
        // The view opens and closes the reader only for CopyAction, so the close that deletes the
        // file is not reached.
        EXPECT_TRUE(fs::exists(file)) << c.what;
    }
    EXPECT_TRUE(doc.dropped.empty());
    EXPECT_EQ(view.updates, 0);
}

TEST_F(AstroView, LeavingRemovesTheImageAndTheNextDragIsLookedAtAfresh)
{
    SiteDoc doc;
    SiteView view(&doc);
    view.resize(200, 150);
    QMimeData several, one;
    Drag({h_, k_}, several);
    // A folder can be a valid drag: G holds only g1 and so counts as one site.
    Drag({g_}, one);
    Enter(view, several, {10, 10});
    ASSERT_NE(view.DragImageOverlay(), nullptr);
    Leave(view);
    EXPECT_EQ(view.DragImageOverlay(), nullptr);
    EXPECT_EQ(view.findChildren<QWidget*>().size(), 0);
    // Back to 0, the value for a drag that has not been looked at.
    EXPECT_EQ(view.DataCount(), 0);
    // The last drag's refusal does not stick to the next one.
    EXPECT_EQ(Enter(view, one, {10, 10}), std::make_pair(true, Qt::CopyAction));
    EXPECT_TRUE(Drop(view, one, {10, 10}));
    EXPECT_EQ(doc.dropped, std::vector<std::string>{"g1@30"});
}

TEST_F(AstroView, DragsThatAreNoSiteTransfersOrCannotBeReadAreRefused)
{
    SiteDoc doc;
    SiteView view(&doc);
    QMimeData text;
    text.setText(QStringLiteral("Mauna Kea"));
    // The format is missing, so the enter itself is ignored, not just answered with IgnoreAction.
    EXPECT_FALSE(Enter(view, text, {10, 10}).first);

    const QString type = QString::fromLatin1(CMarivaneDoc::kMimeType);
    // The format is right but the content is no transfer block. Offers looks only at the format,
    // so here it is the action that shows the refusal.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("garbage"), QByteArray(4096, '\xff')}) {
        QMimeData mime;
        mime.setData(type, bytes);
        // The size names the failing case: 0, 7 or 4096 bytes.
        EXPECT_EQ(Enter(view, mime, {10, 10}).second, Qt::IgnoreAction) << bytes.size();
        EXPECT_EQ(view.DragImageOverlay(), nullptr);
        EXPECT_FALSE(Drop(view, mime, {10, 10}));
    }

    // A one-site drag whose transfer file has gone by the drop: nothing is
    // handed and nothing is updated.
    QMimeData gone;
    Drag({h_}, gone);
    EXPECT_EQ(Enter(view, gone, {10, 10}).second, Qt::CopyAction);
    // Removed after the enter has counted the site, so the drop still carries CopyAction and only
    // the reader can notice the loss.
    fs::remove(TransferPath(gone));
    EXPECT_FALSE(Drop(view, gone, {10, 10}));
    EXPECT_EQ(view.DragImageOverlay(), nullptr);
    EXPECT_TRUE(doc.dropped.empty());
    EXPECT_EQ(view.updates, 0);
}

TEST_F(AstroView, WithoutAReaderTheDocumentWorksAndItsViewsRefuseEveryDrop)
{
    // Two ways to end up without a reader: a factory that returns null and one that throws. The
    // document must get through its constructor in both.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<IMarivaneClipboard>()> factory;
    } cases[] = {
        {"no reader", [] { return std::unique_ptr<IMarivaneClipboard>(); }},
        {"out of memory", []() -> std::unique_ptr<IMarivaneClipboard> { throw std::bad_alloc(); }},
    };
    QMimeData mime;
    Drag({h_}, mime);
    for (const Case& c : cases) {
        SiteDoc doc(c.factory);
        EXPECT_FALSE(doc.HasReader()) << c.what;
        EXPECT_EQ(doc.TransferFormat(), "") << c.what;
        SiteView view(&doc);
        EXPECT_FALSE(Enter(view, mime, {10, 10}).first) << c.what;
        // Called directly, past the event handlers, to show that the steps refuse by themselves;
        // OnDrop does so even when it is told CopyAction.
        EXPECT_EQ(view.OnDragOver(&mime, {10, 10}), Qt::IgnoreAction) << c.what;
        EXPECT_EQ(view.DragImageOverlay(), nullptr) << c.what;
        EXPECT_EQ(view.OnDrop(&mime, Qt::CopyAction, {10, 10}), 0) << c.what;
        EXPECT_TRUE(doc.dropped.empty()) << c.what;
        doc.UpdateAllViews();
        // Updating works without a reader. The count is exactly 1 because the refused drop asked
        // for no update.
        EXPECT_EQ(view.updates, 1) << c.what;
    }
    // Both cases used the same drag, and with no reader to open and close it the file is still
    // there.
    EXPECT_TRUE(fs::exists(TransferPath(mime)));
}

TEST_F(AstroView, AViewOutlivingItsDocumentRefusesDrops)
{
    QMimeData mime;
    Drag({h_}, mime);
    // Held by pointer so that it can be destroyed before the view.
    auto doc = std::make_unique<SiteDoc>();
    SiteView view(doc.get());
    EXPECT_EQ(doc->Views(), QList<CAstroView*>{&view});
    {
        // The inner scope ends this view while the document lives, and its destructor must take it
        // off the document's list.
        SiteView closed(doc.get());
        EXPECT_EQ(doc->Views().size(), 2);
    }
    EXPECT_EQ(doc->Views(), QList<CAstroView*>{&view});
    doc.reset();
    // The document has to clear this pointer as it goes, or the view's destructor would call
    // RemoveView on a destroyed object.
    EXPECT_EQ(view.GetDocument(), nullptr);
    EXPECT_FALSE(Enter(view, mime, {10, 10}).first);
    EXPECT_EQ(view.OnDrop(&mime, Qt::CopyAction, {10, 10}), 0);
}

} // namespace
