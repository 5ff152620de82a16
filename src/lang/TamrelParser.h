#pragma once
// The language definition "tamrel.def": categories, line syntaxes, block
// definitions and prompts, read once at start-up and only read afterwards.
// Lines, blocks and contexts point into it for the whole run.
//
// The file has the sections "Tamrel Categories" (keys LastID, Category<i>),
// "Line Syntaxes" (LastID, Syntax<i>), "Block Definitions" (LastID, Block<i>)
// and "Prompts" (Prompt<i>, read from 0 up to the first missing or empty key).
// The index of the key is the id of its object. Values are read raw, without
// caret decoding, and cut at 253 characters. Records that do not validate are
// dropped with a debug log line.

#include <memory>
#include <string>
#include <vector>

#include "lang/BlockDefinition.h"
#include "lang/LineSyntax.h"
#include "lang/TamrelCategory.h"
#include "lang/TamrelPrompt.h"
#include "platform/rtti/Class.h"

class CTamrelLine;

class CTamrelParser : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelParser)
public:
    CTamrelParser();
    ~CTamrelParser() override;
    CTamrelParser(const CTamrelParser&) = delete;
    CTamrelParser& operator=(const CTamrelParser&) = delete;

    // Reads the four sections in order and stops at the first that yields no
    // record; true when all four yielded some. An empty path means
    // "tamrel.def" in the program directory, a bare file name a file there.
    // When the file is missing, the one file of its directory whose name
    // matches without regard to case is read instead.
    bool Load(const std::string& path);

    // Each reads one section; true when its list is non-empty afterwards.
    bool ReadCategories(const std::string& path, const std::string& section);
    bool ReadLineSyntaxes(const std::string& path, const std::string& section);
    bool ReadBlockDefinitions(const std::string& path, const std::string& section);
    bool ReadPrompts(const std::string& path, const std::string& section);

    // Take ownership of a valid object and answer true; delete a null or
    // invalid one and answer false. Syntaxes and block definitions are kept
    // in ascending order of their category's order, equal orders in the
    // order added.
    bool AddCategory(std::unique_ptr<CTamrelCategory> category);
    bool AddLineSyntax(std::unique_ptr<CLineSyntax> syntax);
    bool AddBlockDefinition(std::unique_ptr<CBlockDefinition> definition);
    bool AddPrompt(std::unique_ptr<CTamrelPrompt> prompt);

    const CTamrelCategory* FindCategory(int id) const;
    const CLineSyntax* FindLineSyntax(int id) const;
    // Syntax 0, given to lines that no syntax matches; null when undefined.
    const CLineSyntax* GetFallbackSyntax() const;
    // The first block definition that has the syntax as a begin syntax.
    const CBlockDefinition* FindBlockDefinition(const CLineSyntax* syntax) const;
    // The first prompt that holds the syntax.
    const CTamrelPrompt* FindPrompt(const CLineSyntax* syntax) const;

    // Gives the line the syntax its trimmed, upper-cased text matches: with
    // a definition its end syntaxes, then its begin syntaxes, are tried
    // first; then the sorted syntax list; else the fallback syntax.
    CTamrelLine& ClassifyLine(CTamrelLine& line, const CBlockDefinition* definition) const;

    const std::vector<std::unique_ptr<CTamrelCategory>>& GetCategories() const { return m_categories; }
    const std::vector<std::unique_ptr<CLineSyntax>>& GetLineSyntaxes() const { return m_syntaxes; }
    const std::vector<std::unique_ptr<CBlockDefinition>>& GetBlockDefinitions() const { return m_definitions; }
    const std::vector<std::unique_ptr<CTamrelPrompt>>& GetPrompts() const { return m_prompts; }

private:
    // Destroyed in reverse: prompts, block definitions, syntaxes, categories.
    std::vector<std::unique_ptr<CTamrelCategory>> m_categories;   // file order
    std::vector<std::unique_ptr<CLineSyntax>> m_syntaxes;         // sorted
    std::vector<std::unique_ptr<CBlockDefinition>> m_definitions; // sorted
    std::vector<std::unique_ptr<CTamrelPrompt>> m_prompts;        // file order
};
