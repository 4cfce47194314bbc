// The client-side names of the bus interfaces: the explorer's automation
// object and the three classes of the manager library.
#pragma once

#include "components/manager/DstData.h"
#include "components/manager/MarivaneClipboard.h"
#include "components/manager/MarivaneExplorer.h"
#include "components/manager/MarivaneManager.h"

using IMarivane = CMarivaneExplorer;
using IMarivaneManager = MarivaneManager;
using IMarivaneClipboard = MarivaneClipboard;
using IDstData = DstData;
