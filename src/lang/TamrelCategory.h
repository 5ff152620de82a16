#pragma once
// A category of lines: the syntaxes and block definitions of one category sort
// by its order number, and the block tree groups blocks by the category
// hierarchy. Record: parentId, order, name.

#include <string>
#include <string_view>

#include "lang/TamrelIds.h"
#include "platform/rtti/Class.h"

class CTamrelParser;

class CTamrelCategory : public rtti::Object {
    QM_DECLARE_CLASS(CTamrelCategory)
public:
    // The parent must be a category the parser has accepted already; any
    // other parentId makes a top-level category.
    CTamrelCategory(int id, std::string_view record, const CTamrelParser& parser);

    int GetId() const { return m_id; }
    bool Is(ReservedCategoryId role) const { return m_id == static_cast<int>(role); }
    int GetOrder() const { return m_order; }
    const std::string& GetName() const { return m_name; }

    const CTamrelCategory* GetParent() const { return m_parent; }
    // The topmost ancestor, or this category when it has no parent.
    const CTamrelCategory* GetRoot() const;
    // True for a parent, grandparent and so on; false for itself and null.
    bool IsDescendantOf(const CTamrelCategory* category) const;

    virtual bool IsValid() const;

private:
    int m_id;
    int m_order = 10;
    const CTamrelCategory* m_parent = nullptr;
    std::string m_name;
};
