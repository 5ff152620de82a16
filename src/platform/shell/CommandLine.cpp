/*
 * Recognizes OLE switches and picks out the file arguments, with both scans starting at index 1
 * because index 0 holds the program name.
 */
#include "platform/shell/CommandLine.h"
#include "platform/codepage/AsciiCase.h"

namespace shell {

bool isOleSwitch(const std::string& argument) {
    const std::string a = codepage::toLowerAscii(argument);
    return a == "/embedding" || a == "-embedding" || a == "/automation" || a == "-automation";
}

bool hasOleSwitch(const std::vector<std::string>& arguments) {
    for (size_t i = 1; i < arguments.size(); ++i)
        if (isOleSwitch(arguments[i]))
            return true;
    return false;
}

std::vector<std::string> fileArguments(const std::vector<std::string>& arguments, const std::string& currentDirectory) {
    std::vector<std::string> files;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a.empty() || a[0] == '-')
            continue;
        // An absolute path stays as given; a relative one is joined with a slash only where
        // needed: "/home/a" and "b.txt" give "/home/a/b.txt", and an empty directory leaves
        // "b.txt".
        if (a[0] == '/')
            files.push_back(a);
        else
            files.push_back(currentDirectory + (currentDirectory.empty() || currentDirectory.back() == '/' ? "" : "/") + a);
    }
    return files;
}

}  // namespace shell
