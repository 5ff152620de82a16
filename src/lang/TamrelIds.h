#pragma once
// Ids of the language definition that carry a fixed meaning in the program.
// A definition file must give these ids to the categories and syntaxes meant;
// every other id is free.

enum class ReservedCategoryId : int {
    NoNameCheck = 0,   // a block of this category takes every line of its end syntaxes
    Prompt = 1,        // the station's prompt; never sent
    BlockEnd = 2,      // the line closes the open block (full build only)
    NotSent = 3,       // comments and empty lines; leading blocks skipped by a document download
    StationError = 4,  // a station error reply; never sent
};

enum class ReservedSyntaxId : int {
    Fallback = 0,   // given to a line that no syntax matches
    EmptyLine = 1,  // without tokens it matches exactly the empty line
};
