// What the frame's edit commands ask of the view the user works in: the
// folder tree, the site list or the map. The frame keeps the view that last
// had the focus as the active one; each edit row of its command table runs
// here, on the active view, and is enabled by the same view's rules.
#pragma once

class IEditTarget {
public:
    virtual ~IEditTarget() = default;

    virtual bool CanRename() const = 0;
    virtual bool CanCut() const = 0;
    virtual bool CanCopy() const = 0;
    virtual bool CanPaste() const = 0;
    virtual bool CanDelete() const = 0;
    virtual bool CanSelectAll() const { return false; }

    virtual void Rename() = 0;
    virtual void Cut() = 0;
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Delete() = 0;
    virtual void SelectAll() {}

    // A new entry command: whether this view shows folder's entries, and
    // showing the new entry there with its name being edited.
    virtual bool ShowsFolder(int) const { return false; }
    virtual void EditNewEntry(int) {}
};
