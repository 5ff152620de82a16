#pragma once
// Shared pieces of the language tests: a definition written into a temporary
// folder and loaded, and a text split into lines as a document holds them.

#include <memory>
#include <string>
#include <vector>

#include "fixtures/TempDir.h"
#include "lang/TamrelParser.h"

namespace langtest {

// A small definition that has every reserved role:
//   categories 0 Free (order 30), 1 Prompts (0), 2 Ends (40), 3 Comments (10),
//              4 Errors (5), 5 Units (20), 6 Parts (20, child of 5)
//   syntaxes   0 fallback (6), 1 empty line (3), 2 #d{>}ows (1),
//              3 {UNIT}ws#d (5, name), 4 {FREE}ws#d (0, name), 5 {END}ows (2),
//              6 {STEP}ws#d (6), 7 {;} (3), 8 {ERR}ws#d (4)
//   blocks     0 UNIT: begin (3), end (3;6;5), upload {LIST UNIT }sp
//              1 FREE: begin (4), end (4;5)
//              2 comments: begin (7), end (7)
//   prompt     0: syntax 2
extern const char* const kUnitDefinition;

// Writes the text as tamrel.def into its own folder and loads it.
class LoadedDefinition {
public:
    explicit LoadedDefinition(const std::string& text = kUnitDefinition);
    const CTamrelParser& parser() const { return m_parser; }
    bool loaded() const { return m_loaded; }

private:
    fixtures::TempDir m_dir;
    CTamrelParser m_parser;
    bool m_loaded;
};

// Lines as a text store hands them out: split at LF, each keeping its CR; a
// final line break opens no further line.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace langtest
