/*
 * Fills in a parsed upload pattern: keywords are copied in their upper-cased form, and any other
 * token is replaced by the block name.
 */
#include "lang/UploadSyntax.h"

QM_IMPLEMENT_CLASS(CUploadSyntax, rtti::Object, false, 0)

CUploadSyntax::CUploadSyntax(std::string_view pattern)
    : m_tokens(ParseTamrelPattern(pattern, TamrelPatternKind::Upload)) {}

// With "{List }sp" and the name "abc" the command is "LIST abc".
std::string CUploadSyntax::BuildCommand(const std::string& name) const {
    std::string command;
    for (const auto& token : m_tokens) {
        if (const auto* keyword = dynamic_cast<const CKeywordToken*>(token.get()))
            command += keyword->GetKeyword();
        else
            command += name;
    }
    return command;
}

bool CUploadSyntax::IsValid() const { return true; }
