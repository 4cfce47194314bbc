#include "explorer/ui/frame/ExplorerViews.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTableViews.h"
#include "explorer/ui/frame/LeftView.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/views/MarivaneView.h"
#include "explorer/ui/views/PropertyBar.h"
#include "explorer/ui/views/SearchDialog.h"

void AttachViews(CMainFrame& frame, CMarivaneDoc* doc)
{
    RegisterViewStrings();
    auto* list = new CMarivaneView(doc);
    frame.SetListWidget(list);
    auto* bar = new CPropertyBar(doc);
    frame.SetPropertyBar(bar);
    QObject::connect(list, &CMarivaneView::showRecord, &frame, [&frame](int item) { frame.ShowRecord(true, item); });
    QObject::connect(&frame, &CMainFrame::propertyRecordChanged, bar, &CPropertyBar::ShowRecord);
    QObject::connect(&frame, &CMainFrame::listStyleChanged, list, &CMarivaneView::SetStyle);
    QObject::connect(list, &CMarivaneView::activated, &frame, &CMainFrame::UpdateActions);
    // The list changes the files through the tree, so that both show the same.
    CLeftView* tree = frame.LeftView();
    list->m_deleteRoutine = [tree](int item) { return tree->DeleteEntry(item, false); };
    QObject::connect(list, &CMarivaneView::itemsInserted, tree, &CLeftView::ShowInsertedEntries);
    frame.SetCommandHandler(
        ID_EDIT_SEARCH,
        [doc, &frame] {
            CSearchDialog dialog(doc, &frame);
            dialog.exec();
        },
        [doc] { return doc->IsReady(); });
    const unsigned sorts[] = {ID_SORT_NAME1, ID_SORT_NAME2, ID_SORT_LONGITUDE, ID_SORT_LATITUDE,
                              ID_SORT_ELEVATION, ID_SORT_TIME_DIFFERENCE, ID_SORT_DST, ID_SORT_REGISTRATION};
    for (int kind = 0; kind < 8; ++kind)
        frame.SetCommandHandler(sorts[kind], [list, kind] { list->SortBy(kind); }, [doc] { return doc->IsReady(); });
    // The tree chose its folder while the frame was built, before the list listened.
    list->ShowFolder(doc->m_iCurrentFolder);
}

