// The texts of the map windows, the settings sheet and the small dialogs.
#pragma once

// Adds them (and their English forms) to the program's table; safe to call more than once.
void RegisterMapStrings();
