// The settings sheet's pages, the colour and font dialogs, the elevation
// tile page, the tip of the day, the about box and the help shortcuts on
// the offscreen platform over a started document.
#include "explorer/ui/views/tests/ViewsFixture.h"

#include <gtest/gtest.h>
