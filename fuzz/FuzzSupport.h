#pragma once
// What the fuzz targets share: a scratch folder for the files a parser reads,
// lines split as a text store hands them out, and a check that ends the run
// with a message when a property does not hold.

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A folder of this process (in $TMPDIR, else /dev/shm when it exists), removed
// at exit; ends with '/'.
const std::string& scratchDir();

// Puts the bytes at scratchDir() + name as a new file (written beside it and
// renamed over), so no cache can mistake it for the file it replaces.
std::string putFile(const std::string& name, std::string_view bytes);

// Split at LF, each line keeping its CR; a final line break opens no line.
std::vector<std::string> splitLines(std::string_view text);

[[noreturn]] void fail(const char* file, int line, const std::string& what);

}  // namespace fuzz

#define QM_FUZZ_CHECK(condition, what)                      \
    do {                                                    \
        if (!(condition))                                   \
            ::fuzz::fail(__FILE__, __LINE__, (what));       \
    } while (false)
