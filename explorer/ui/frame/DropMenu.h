// The menu a drop with the right mouse button shows: copy or move, and where.
// The tree offers before, after and into; the site list here only.
#pragma once

#include <QPoint>

class QMenu;
class QWidget;

struct DropChoice {
    bool move = false;
    bool after = false;
    bool into = false;
};

// The menu with its choices enabled for the target: before and after are off
// on a root folder, into is off on a site. Each choice's data is its index in
// the menu (0-5 tree, 0-1 list); cancel has -1.
QMenu* BuildDropMenu(bool tree, bool targetIsRoot, bool targetIsFolder, QWidget* parent);
// The choice of an action of that menu; false for cancel or none.
bool DropChoiceOf(bool tree, int index, DropChoice& choice);
// Shows the menu at globalPos; false when the user cancels.
bool ChooseDropAction(bool tree, bool targetIsRoot, bool targetIsFolder, QWidget* parent, const QPoint& globalPos,
                      DropChoice& choice);
