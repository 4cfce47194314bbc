// The texts of the site list, the property bar and the search dialog.
#pragma once

// Adds them to the program's table; safe to call more than once.
void RegisterViewStrings();
