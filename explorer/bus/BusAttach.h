// Puts the explorer on the session bus: its automation object, its event
// source, the Notify submenus and the close and exit rules of a program that
// a client started. One call from the program's main().
#pragma once

#include <string>

class CMainFrame;
class CMarivaneApp;
class CMarivaneAutomation;

// Null (with the reason in error) when there is no session bus; the Notify
// menus then stay disabled. The object is a child of the frame.
CMarivaneAutomation* AttachBus(CMainFrame& frame, CMarivaneApp& app, std::string& error);
