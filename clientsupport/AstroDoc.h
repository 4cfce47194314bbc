// The document base of a client program that takes sites dragged from an
// explorer. It owns the clipboard reader for its views (CAstroView); the
// client's document implements OnDropSite and reads the dropped site from
// Reader() there.
#pragma once

#include "clientsupport/MarivaneWrappers.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class CAstroView;

class CAstroDoc : public QObject {
    Q_OBJECT
public:
    // Makes the reader; when that fails the document still works and its
    // views refuse every drop.
    explicit CAstroDoc(QObject* parent = nullptr);
    ~CAstroDoc() override;
    CAstroDoc(const CAstroDoc&) = delete;
    CAstroDoc& operator=(const CAstroDoc&) = delete;

    // Called once for each site of a drop while that site is the reader's
    // current one; a result other than 0 updates every view of the document.
    virtual int OnDropSite() = 0;

    // True when the reader could be made.
    bool HasReader() const { return m_bReader; }
    // The reader; only while HasReader().
    IMarivaneClipboard& Reader() { return *m_pClipboard; }
    // The MIME type of site transfers (empty without a reader).
    const std::string& TransferFormat() const { return m_strFormat; }

    // Asks every view of the document to show it again (CAstroView::OnUpdate).
    void UpdateAllViews(CAstroView* sender = nullptr);
    QList<CAstroView*> Views() const;

protected:
    // The reader comes from factory; a factory that answers null or throws
    // stands for a reader that cannot be made.
    using ReaderFactory = std::function<std::unique_ptr<IMarivaneClipboard>()>;
    CAstroDoc(const ReaderFactory& factory, QObject* parent);

private:
    friend class CAstroView;
    void AddView(CAstroView* view);
    void RemoveView(CAstroView* view);

    std::string m_strFormat;
    std::unique_ptr<IMarivaneClipboard> m_pClipboard;
    bool m_bReader = false;
    QList<QPointer<CAstroView>> m_views;
};
