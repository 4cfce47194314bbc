// The views the main frame hosts: the site list in the right pane, the
// property bar and the search command. They listen to the document; the frame
// only hosts them and connects what one view asks of the tree.
#pragma once

class CMainFrame;
class CMarivaneDoc;

void AttachViews(CMainFrame& frame, CMarivaneDoc* doc);
