#pragma once
// Upload statements and the upload variants of a partner device. An upload
// statement is a station command whose replies are appended to a document,
// as program text or as comment lines. A variant is a named list of them that
// a device file carries: kind 0 is offered to the user, the first of kind 1
// lists the blocks the station holds.
//
// Device file records: section "UploadVariants" with "UploadVariant<i>" =
// "<kind>,<name>"; section "UploadVariant<i>" with "Statement<j>" =
// "<flag>,<text>" (flag 1: the replies become comment lines). Numbering ends
// at the first missing or empty key. Records that do not make a valid object
// are dropped.

#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/Class.h"

class CPartnerDevice;

enum class UploadVariantKind : int {
    Macro = 0,     // offered to the user
    Listing = 1,   // the content listing
};

class CUploadStatement : public rtti::Object {
    QM_DECLARE_CLASS(CUploadStatement)
public:
    static constexpr int kAsComment = 1;

    CUploadStatement() = default;
    CUploadStatement(int index, std::string statement, int asComment);
    // A record of the flag, a comma and the statement text.
    CUploadStatement(int index, const std::string& record);

    // Index 0 or more, a flag other than -1 and a text.
    virtual bool IsValid() const;
    const std::string& GetStatement() const { return m_statement; }
    int GetAsComment() const { return m_asComment; }
    bool IsComment() const { return m_asComment == kAsComment; }

private:
    int m_index = -1;
    std::string m_statement;
    int m_asComment = -1;
};

// An ordered list that owns its statements; copies copy them.
class CUploadStatements : public rtti::Object {
    QM_DECLARE_CLASS(CUploadStatements)
public:
    CUploadStatements() = default;
    CUploadStatements(const CUploadStatements& other);
    CUploadStatements& operator=(const CUploadStatements& other);

    // At least one statement.
    virtual bool IsValid() const { return !m_statements.empty(); }
    // False for null or an invalid statement, which is dropped.
    bool Add(std::unique_ptr<CUploadStatement> statement);
    void RemoveAll() { m_statements.clear(); }
    int GetCount() const { return static_cast<int>(m_statements.size()); }
    // Null outside 0..count-1.
    const CUploadStatement* GetAt(int index) const;

private:
    std::vector<std::unique_ptr<CUploadStatement>> m_statements;
};

class CUploadVariant : public rtti::Object {
    QM_DECLARE_CLASS(CUploadVariant)
public:
    CUploadVariant() = default;
    // A record of the kind, a comma and the name.
    CUploadVariant(int index, const std::string& record);

    // False for null or an invalid statement, which is dropped.
    virtual bool AddStatement(std::unique_ptr<CUploadStatement> statement);
    // Index 0 or more, a kind other than -1 and at least one statement.
    virtual bool IsValid() const;
    int GetKind() const { return m_kind; }
    bool IsKind(UploadVariantKind kind) const { return m_kind == static_cast<int>(kind); }
    const std::string& GetName() const { return m_name; }
    const CUploadStatements& GetStatements() const { return m_statements; }

private:
    int m_index = -1;
    int m_kind = -1;
    std::string m_name;
    CUploadStatements m_statements;
};

// The valid variants of a device file in file order, read at construction.
class CUploadVariants : public rtti::Object {
    QM_DECLARE_CLASS(CUploadVariants)
public:
    using Position = size_t;  // the index of the next variant to look at

    CUploadVariants() = default;
    explicit CUploadVariants(const CPartnerDevice* partner);

    // False without a partner or when no variant was kept.
    bool Load();
    // False for null or an invalid variant, which is dropped.
    bool Add(std::unique_ptr<CUploadVariant> variant);
    int GetCount() const { return static_cast<int>(m_variants.size()); }
    // The next variant of the kind at or after the position, which then
    // stands behind it; null (the position at the end) when there is none.
    const CUploadVariant* FindNext(Position& position, UploadVariantKind kind) const;

private:
    const CPartnerDevice* m_partner = nullptr;  // not owned
    std::vector<std::unique_ptr<CUploadVariant>> m_variants;
};
