#pragma once
// The GUI part of a run: the Qt application, then the program's application
// object from start-up to exit. Returns the process exit status.

#include <string>
#include <vector>

namespace shell {
class InstanceListener;
}

int runQuillmar(int argc, char** argv, std::vector<std::string> files, shell::InstanceListener* listener);
