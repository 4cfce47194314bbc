/*
 * Builds the menu for a right-button drop, runs it, and turns the picked action back into a
 * copy-or-move choice with its place. A row's position in its table links the two halves: it is
 * stored as the action's data and later used as the lookup index, so both halves need the same
 * tree flag.
 */
#include "explorer/ui/frame/DropMenu.h"

#include "explorer/resources/ResourceFrame.h"
#include "platform/Strings.h"

#include <QAction>
#include <QMenu>

namespace {

QString Text(unsigned id) { return QString::fromStdString(platform::LoadString(id)); }

struct Row {
    unsigned text;
    DropChoice choice;
};
const Row kTreeRows[] = {
    {IDS_DROP_COPY_BEFORE, {false, false, false}}, {IDS_DROP_COPY_AFTER, {false, true, false}},
    {IDS_DROP_COPY_INTO, {false, false, true}},    {IDS_DROP_MOVE_BEFORE, {true, false, false}},
    {IDS_DROP_MOVE_AFTER, {true, true, false}},    {IDS_DROP_MOVE_INTO, {true, false, true}},
};
const Row kListRows[] = {
    {IDS_DROP_COPY_HERE, {false, false, false}},
    {IDS_DROP_MOVE_HERE, {true, false, false}},
};

} // namespace

QMenu* BuildDropMenu(bool tree, bool targetIsRoot, bool targetIsFolder, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    int index = 0;
    auto add = [&](const Row& row) {
        QAction* action = menu->addAction(Text(row.text));
        action->setData(index++);
        // An "into" row depends on the target being a folder, the others on it not being a root.
        // List rows stay enabled.
        if (tree) action->setEnabled(row.choice.into ? targetIsFolder : !targetIsRoot);
    };
    if (tree) {
        for (const Row& row : kTreeRows) {
            add(row);
            // The index has already moved past the added row, so 3 means the three copy rows are
            // in.
            if (index == 3) menu->addSeparator();
        }
    } else {
        for (const Row& row : kListRows) add(row);
    }
    menu->addSeparator();
    menu->addAction(Text(IDS_DROP_CANCEL))->setData(-1);
    return menu;
}

bool DropChoiceOf(bool tree, int index, DropChoice& choice)
{
    const int count = tree ? int(std::size(kTreeRows)) : int(std::size(kListRows));
    if (index < 0 || index >= count) return false;
    choice = tree ? kTreeRows[index].choice : kListRows[index].choice;
    return true;
}

bool ChooseDropAction(bool tree, bool targetIsRoot, bool targetIsFolder, QWidget* parent, const QPoint& globalPos,
                      DropChoice& choice)
{
    QMenu* menu = BuildDropMenu(tree, targetIsRoot, targetIsFolder, parent);
    const QAction* chosen = menu->exec(globalPos);
    const int index = chosen ? chosen->data().toInt() : -1;
    // The chosen action belongs to the menu, so its data is read before the menu is released.
    menu->deleteLater();
    return DropChoiceOf(tree, index, choice);
}
