/*
 * Ties a document to its views and to the one clipboard reader they share. The constructor settles
 * whether there is a reader, and the destructor detaches the views before it shuts the reader
 * down. Views are held as QPointers, so a deleted one reads as null and is skipped.
 */
#include "clientsupport/AstroDoc.h"

#include "clientsupport/AstroView.h"

#include <new>

namespace {

std::unique_ptr<IMarivaneClipboard> MakeReader() { return std::make_unique<IMarivaneClipboard>(); }

} // namespace

CAstroDoc::CAstroDoc(QObject* parent) : CAstroDoc(ReaderFactory(MakeReader), parent) {}

CAstroDoc::CAstroDoc(const ReaderFactory& factory, QObject* parent) : QObject(parent)
{
    try {
        if (factory) m_pClipboard = factory();
        if (m_pClipboard) m_strFormat = m_pClipboard->Create();
    } catch (const std::exception&) {
        m_pClipboard.reset();
        m_strFormat.clear();
    }
    // A reader that names no transfer format could never match a drag.
    m_bReader = m_pClipboard && !m_strFormat.empty();
    if (!m_bReader) m_pClipboard.reset();
}

CAstroDoc::~CAstroDoc()
{
    // A view may outlive the document, so its back pointer is cleared while the document's members
    // still exist.
    for (const QPointer<CAstroView>& view : std::as_const(m_views))
        if (view) view->m_pDocument = nullptr;
    if (m_bReader) {
        m_bReader = false;
        m_pClipboard->Destroy();
        m_pClipboard.reset();
    }
}

void CAstroDoc::UpdateAllViews(CAstroView* sender)
{
    // Copied: a view's update may add or close views.
    const QList<QPointer<CAstroView>> views = m_views;
    // A view deleted by an earlier update turns null in this copy too.
    for (const QPointer<CAstroView>& view : views)
        if (view && view != sender) view->OnUpdate(sender);
}

QList<CAstroView*> CAstroDoc::Views() const
{
    QList<CAstroView*> views;
    for (const QPointer<CAstroView>& view : m_views)
        if (view) views.append(view);
    return views;
}

void CAstroDoc::AddView(CAstroView* view)
{
    if (view && !m_views.contains(view)) m_views.append(view);
}

void CAstroDoc::RemoveView(CAstroView* view)
{
    // Entries of views already destroyed are dropped in the same pass.
    m_views.removeIf([view](const QPointer<CAstroView>& v) { return !v || v == view; });
}
