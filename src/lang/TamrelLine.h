#pragma once
// One line of a document, or one line received from the station, with the
// syntax the parser gave it. Lines are values: blocks, contexts and transfers
// hold copies.

#include <string>
#include <string_view>

#include "lang/TamrelIds.h"
#include "platform/rtti/Class.h"

class CBlockDefinition;
class CLineSyntax;
class CTamrelBlock;
class CTamrelCategory;
class CTamrelParser;

class CTamrelLine : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelLine)
public:
    // No parser, index -1, empty text.
    CTamrelLine();
    // The text as read (its line break may still end it) or as received.
    CTamrelLine(const CTamrelParser* parser, int index, std::string text);

    // Sets index and text; the syntax is dropped.
    void SetLine(int index, std::string_view text);
    // Moves the line to another index, keeping text and syntax (contexts
    // follow their lines after an edit).
    void SetIndex(int index) { m_index = index; }

    const CTamrelParser* GetParser() const { return m_parser; }
    int GetIndex() const { return m_index; }
    const std::string& GetText() const { return m_text; }
    // Without leading and trailing blanks (0x01 to 0x20), so also without its
    // line break.
    std::string GetTrimmedText() const;

    void SetSyntax(const CLineSyntax* syntax) { m_syntax = syntax; }
    const CLineSyntax* GetSyntax() const { return m_syntax; }
    // The syntax's category; null without syntax.
    const CTamrelCategory* GetCategory() const;
    bool HasCategory(ReservedCategoryId role) const;
    // The syntax's significant text of the trimmed, upper-cased line; the
    // stored text unchanged without syntax.
    std::string GetSignificantText() const;

    // Classifies with the block's definition when the block is valid, else
    // without; false without parser. True when a syntax was assigned.
    bool Classify(const CTamrelBlock* block);
    // Whether one of the parser's prompts holds the line's syntax.
    bool HasPrompt() const;
    // Removes the station prompt that the line's syntax describes (a received
    // "12> LIST X" becomes "LIST X"), classifying the line first when it has
    // no syntax. The syntax stays as it was.
    void StripPrompt();

    // Parser, syntax and an index of 0 or more.
    virtual bool IsValid() const;
    virtual bool IsClassified() const;

private:
    const CTamrelParser* m_parser = nullptr;
    int m_index = -1;
    std::string m_text;
    const CLineSyntax* m_syntax = nullptr;
};
