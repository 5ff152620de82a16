// Writes the resource file "Res.dll" of the built-in string table: the file the
// program loads from its directory at start-up.

#include <cstdio>
#include <fstream>

#include "platform/strings/StringTable.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_resgen <output file>\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << strings::resourceFileText();
    out.close();
    return out ? 0 : 1;
}
