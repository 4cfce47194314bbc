// Hooks the file menu's import and export commands to the wizard.
#pragma once

class CMainFrame;
class CMarivaneDoc;

void AttachWizard(CMainFrame& frame, CMarivaneDoc* doc);
