// The frame's pictures: tree images and tool bar button images, drawn at run
// time in the sizes the bars use.
#pragma once

#include <QIcon>
#include <QString>

namespace FrameIcons {

QIcon Folder();
QIcon Site();
// The button image of a command (see the command table).
QIcon ForCommand(unsigned id);

} // namespace FrameIcons
