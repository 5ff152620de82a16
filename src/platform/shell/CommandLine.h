#pragma once
// What main() decides from the command line before anything else runs.

#include <string>
#include <vector>

namespace shell {

// "/Embedding", "-Embedding", "/Automation", "-Automation", in any case: the
// program cannot serve as an embedded or automation object on this platform.
bool isOleSwitch(const std::string& argument);
bool hasOleSwitch(const std::vector<std::string>& arguments);

inline constexpr const char* kOleUnavailable = "quillmar: OLE embedding and automation are not available on this platform.";

// The file arguments (everything but the program name and switches) made absolute.
std::vector<std::string> fileArguments(const std::vector<std::string>& arguments, const std::string& currentDirectory);

}  // namespace shell
