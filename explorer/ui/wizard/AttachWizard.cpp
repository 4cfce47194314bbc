/*
 * Ties the import and export commands to one routine that runs the wizard over a converter
 * manager.
 */
#include "explorer/ui/wizard/AttachWizard.h"

#include "explorer/core/MarivaneDoc.h"
#include "explorer/resources/ResourceFrame.h"
#include "explorer/resources/StringTableWizard.h"
#include "explorer/ui/frame/MainFrame.h"
#include "explorer/ui/wizard/FileConvartManager.h"
#include "explorer/ui/wizard/WizardFileConvart.h"

namespace {

void RunWizard(CMainFrame& frame, CMarivaneDoc* doc, int import)
{
    // Declared before the wizard so it is destroyed after it; its destructor cancels and joins a
    // conversion still running.
    CFileConvartManager manager(import, doc, frame.LeftView());
    CWizardFileConvart wizard(import, doc, &manager, &frame);
    wizard.exec();
}

} // namespace

// The handlers keep a reference to frame and the raw doc pointer, so both must outlive them.
void AttachWizard(CMainFrame& frame, CMarivaneDoc* doc)
{
    RegisterWizardStrings();
    // Both commands are always there; a document that is not ready has no files to work on.
    frame.SetCommandHandler(ID_FILE_IMPORT, [&frame, doc] { RunWizard(frame, doc, 1); },
                            [doc] { return doc->IsReady(); });
    frame.SetCommandHandler(ID_FILE_EXPORT, [&frame, doc] { RunWizard(frame, doc, 0); },
                            [doc] { return doc->IsReady(); });
}
