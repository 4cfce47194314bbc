// The frame's pictures: the tree's and the list's entry pictures and the
// commands' button images. They are drawn as SVG (explorer/resources/icons),
// so every size and screen density gets a sharp picture.
#pragma once

#include <QIcon>
#include <QString>

namespace FrameIcons {

// A closed folder; a selected entry shows the open folder.
QIcon Folder();
// An observing site; a selected entry shows its dome open.
QIcon Site();
// The button image of a command (see the command table); null for a command
// without a picture.
QIcon ForCommand(unsigned id);

} // namespace FrameIcons
