#pragma once
// The template of a block's upload command, the statement that asks the
// station for one block: keywords ("{LIST }") and the block name ("sp"),
// joined without separators, so blanks go inside the braces.

#include <string>
#include <string_view>

#include "lang/TamrelToken.h"
#include "platform/rtti/Class.h"

class CUploadSyntax : public rtti::Object {
    QM_DECLARE_CLASS(CUploadSyntax)
public:
    // A pattern holding anything but keyword and "sp" specs gives no tokens.
    explicit CUploadSyntax(std::string_view pattern);

    const TamrelTokenList& GetTokens() const { return m_tokens; }

    // The command for a block of that name; empty without tokens.
    virtual std::string BuildCommand(const std::string& name) const;
    virtual bool IsValid() const;

private:
    TamrelTokenList m_tokens;
};
