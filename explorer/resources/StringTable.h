// The program's own string table and the identity it gives the site file
// library. Every program of Marivane that opens site files calls
// InstallProgramIdentity() once at start.
#pragma once

// Registers the program's texts (UTF-8) under the program's own table.
void RegisterProgramStrings();

// Registers the texts, then installs the site file library's identity record:
// "Marivane", the two root names, the seven messages, labels of 60 bytes and
// notes of 20. Returns false when a root name cannot be loaded.
bool InstallProgramIdentity();
