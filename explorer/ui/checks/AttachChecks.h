// The site checks in the main window: the Edit menu's check command and, at
// start, the notice that offers to rebuild the rules from newer time-zone data.
#pragma once

#include <string>
#include <vector>

class CMainFrame;
class CMarivaneDoc;
class QWidget;

// Hooks the check command and plans the tzdata look after the window shows.
void AttachChecks(CMainFrame& frame, CMarivaneDoc* doc);

// The entries the check command works on: the list's selected entries while
// the list is the active view and has a selection, else the document's
// current entry (a folder with everything below it, or a site).
std::vector<int> CheckTargets(CMainFrame& frame, CMarivaneDoc* doc);

// When the installed tzdata (zoneinfoFolder) is newer than the one the rules
// file was made from and that release was not offered before, puts the notice
// into the status bar and remembers the release; the notice's button runs
// `marivane-cli dst update` (cliPath) without holding the window up. Returns
// the notice, or nullptr when there is nothing to offer.
QWidget* OfferTzdataUpdate(CMainFrame& frame, CMarivaneDoc* doc, const std::string& rulesFile,
                           const std::string& zoneinfoFolder, const std::string& cliPath);
// marivane-cli beside the program, else on the PATH.
std::string MarivaneCliPath();
