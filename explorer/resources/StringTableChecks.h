// The texts of the site checks in the window.
#pragma once

// Adds them (and their English forms) to the program's table; safe to call more than once.
void RegisterCheckStrings();
