// The texts of the import and export wizard.
#pragma once

// Adds them, with their English forms, to the program's table; safe to call more than once.
void RegisterWizardStrings();
