// The Notify menu's "send to" submenu: the INDI mounts, KStars and
// Stellarium targets the user configured (marivane-cli targets add), each
// taking the property bar's site off the window's thread.
#pragma once

class CMainFrame;
class CMarivaneDoc;

void AttachSendMenu(CMainFrame& frame, CMarivaneDoc* doc);
