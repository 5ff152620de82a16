#pragma once

// Starts the program: loads the language definition and shows the main window.
// Returns the process exit status.
int runQuillmar(int argc, char** argv);
