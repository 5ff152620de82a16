#pragma once
// The two directories the program keeps its files in. Both texts end with '/'.
//
// Windows directory: the settings file, the registry store and the modem list.
//   $QUILLMAR_WINDOWS_DIR, else $XDG_CONFIG_HOME/quillmar, else ~/.config/quillmar.
// Program directory: the language definition, device files, address books, help.
//   $QUILLMAR_PROGRAM_DIR, else the folder of the running executable.

#include <string>

namespace os {

std::string windowsDirectory();
std::string programDirectory();

// Appends '/' unless the text already ends with one; an empty text stays empty.
std::string withTrailingSlash(std::string dir);

// Creates the directory and its missing parents; new folders get the mode.
// True when the directory exists afterwards.
bool makeDirectories(const std::string& path, unsigned mode = 0700);

}  // namespace os
