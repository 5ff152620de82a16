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

// The folder of a file's path, without the trailing '/' ("." for a bare name).
std::string folderOf(const std::string& path);
// The file a symbolic link names, so that a file replaced by renaming keeps
// the link; any other path as it is.
std::string linkTarget(const std::string& path);
// Makes the folder's entries (a rename into it) last through a crash.
bool syncFolder(const std::string& folder);

}  // namespace os
