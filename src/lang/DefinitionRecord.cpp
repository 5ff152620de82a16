/*
 * Turns the raw value of a definition record into trimmed fields and numeric ids, from which the
 * constructors of categories and syntaxes fill their members.
 */
#include "lang/DefinitionRecord.h"

#include "config/StringUtil.h"

namespace lang {

std::vector<std::string> splitRecord(std::string_view value) { return CStringSplitter(value, ',').GetTokens(); }

std::vector<int32_t> fieldIdList(std::string_view field) {
    // Repeated parentheses are stripped as well, so ((4;5)) and 4;5 both give 4 and 5.
    while (!field.empty() && field.back() == ')')
        field.remove_suffix(1);
    while (!field.empty() && field.front() == '(')
        field.remove_prefix(1);
    const CStringSplitter splitter(field, ';');
    std::vector<int32_t> ids;
    for (const std::string& id : splitter.GetTokens())
        ids.push_back(StringToLong(id));
    return ids;
}

}  // namespace lang
