#pragma once
// What the program installs before it builds its main window: the
// windows of every module (window factories and their commands), the
// seating progress dialog and the prompts built from form definitions.
// main() calls it, and so do the tests that build the main window as the
// program does.

void RegisterProgramWindows();
