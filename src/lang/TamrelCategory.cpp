/*
 * Builds one node of the category hierarchy from its record and answers questions about ancestry
 * by following parent pointers upward. The parent is looked up while the new category is not yet
 * in the parser, so it can only be an earlier one. The chains therefore hold no cycle, which is
 * what lets the loops in GetRoot and IsDescendantOf end.
 */
#include "lang/TamrelCategory.h"

#include "config/StringUtil.h"
#include "lang/DefinitionRecord.h"
#include "lang/TamrelParser.h"

QM_IMPLEMENT_CLASS(CTamrelCategory, rtti::Object, false, 0)

CTamrelCategory::CTamrelCategory(int id, std::string_view record, const CTamrelParser& parser) : m_id(id) {
    const std::vector<std::string> fields = lang::splitRecord(record);
    if (fields.empty())
        return;
    const int parentId = StringToLong(fields[0]);
    if (parentId > -1)
        m_parent = parser.FindCategory(parentId);
    // Order and name are taken together; a shorter record leaves the name empty, and IsValid
    // refuses it.
    if (fields.size() >= 3) {
        m_order = StringToLong(fields[1]);
        m_name = fields[2];
    }
}

const CTamrelCategory* CTamrelCategory::GetRoot() const {
    const CTamrelCategory* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

bool CTamrelCategory::IsDescendantOf(const CTamrelCategory* category) const {
    if (!category)
        return false;
    for (const CTamrelCategory* ancestor = m_parent; ancestor; ancestor = ancestor->m_parent)
        if (ancestor == category)
            return true;
    return false;
}

bool CTamrelCategory::IsValid() const { return m_id >= 0 && m_order >= 0 && !m_name.empty(); }
