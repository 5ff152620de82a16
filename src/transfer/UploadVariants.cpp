/*
 * Reads the upload variants of a partner device from numbered records and keeps them as lists of
 * owned objects. Load reads a variant's record, then the statements from the section named after
 * it, and hands each object to an Add method. Validity rests on the default of -1: a record that
 * cannot be parsed leaves the defaults, IsValid fails, and Add drops the object. Lookups return
 * plain pointers into the lists, which hold only until the list is cleared, assigned or destroyed.
 */
#include "transfer/UploadVariants.h"

#include "comm/PartnerDevice.h"
#include "config/StringUtil.h"
#include "platform/os/Log.h"

QM_IMPLEMENT_CLASS(CUploadStatement, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CUploadStatements, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CUploadVariant, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CUploadVariants, rtti::Object, true, 0)

namespace {

constexpr const char* kVariantsSection = "UploadVariants";
constexpr const char* kVariantKey = "UploadVariant";
constexpr const char* kStatementKey = "Statement";

// "<number>,<text>": the fields trimmed, empty ones dropped, any after the
// second ignored. False with fewer than two fields.
bool parseRecord(const std::string& record, int& number, std::string& text) {
    // Dropping empty fields shifts the later ones forward: "1,,AB" gives 1 and "AB". "1,AB,CD"
    // gives 1 and "AB", since a comma also ends the text.
    const CStringSplitter fields(record, ',');
    if (fields.GetTokenCount() < 2)
        return false;
    number = StringToLong(fields.GetTokens()[0]);
    text = fields.GetTokens()[1];
    return true;
}

}  // namespace

// ---- statements --------------------------------------------------------------

CUploadStatement::CUploadStatement(int index, std::string statement, int asComment)
    : m_index(index), m_statement(std::move(statement)), m_asComment(asComment) {}

CUploadStatement::CUploadStatement(int index, const std::string& record) {
    int flag = 0;
    std::string text;
    if (!parseRecord(record, flag, text))
        return;
    m_index = index;
    m_statement = std::move(text);
    m_asComment = flag;
}

// Only -1 is refused as a flag. A value such as 2 is valid, and its replies are then not treated
// as comments.
bool CUploadStatement::IsValid() const { return m_index >= 0 && m_asComment != -1 && !m_statement.empty(); }

CUploadStatements::CUploadStatements(const CUploadStatements& other) : rtti::Object() { *this = other; }

CUploadStatements& CUploadStatements::operator=(const CUploadStatements& other) {
    // Without this check, a self-assignment would clear the very list it is about to copy.
    if (this == &other)
        return *this;
    m_statements.clear();
    // The entries are copied one by one because unique_ptr cannot be copied. Add keeps null out of
    // the list, so the dereference needs no check. An entry of a derived class would be copied as
    // a plain CUploadStatement.
    for (const auto& statement : other.m_statements)
        m_statements.push_back(std::make_unique<CUploadStatement>(*statement));
    return *this;
}

bool CUploadStatements::Add(std::unique_ptr<CUploadStatement> statement) {
    if (!statement || !statement->IsValid())
        return false;
    m_statements.push_back(std::move(statement));
    return true;
}

const CUploadStatement* CUploadStatements::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_statements[static_cast<size_t>(index)].get() : nullptr;
}

// ---- variants ----------------------------------------------------------------

CUploadVariant::CUploadVariant(int index, const std::string& record) {
    int kind = 0;
    std::string name;
    if (!parseRecord(record, kind, name))
        return;
    m_index = index;
    m_kind = kind;
    m_name = std::move(name);
}

bool CUploadVariant::AddStatement(std::unique_ptr<CUploadStatement> statement) {
    return m_statements.Add(std::move(statement));
}

// A variant is never valid straight after construction, so its statements have to be added before
// it is offered to CUploadVariants::Add.
bool CUploadVariant::IsValid() const { return m_index >= 0 && m_kind != -1 && m_statements.IsValid(); }

CUploadVariants::CUploadVariants(const CPartnerDevice* partner) : m_partner(partner) { Load(); }

bool CUploadVariants::Load() {
    if (!m_partner)
        return false;
    for (int i = 0;; ++i) {
        // The same name serves as a key and as a section: "UploadVariant0" in section
        // "UploadVariants" holds the kind and name, and section "UploadVariant0" holds
        // "Statement0", "Statement1" and so on.
        const std::string record = m_partner->ReadString(kVariantsSection, kVariantKey + std::to_string(i), "");
        if (record.empty())
            break;
        auto variant = std::make_unique<CUploadVariant>(i, record);
        const std::string section = kVariantKey + std::to_string(i);
        for (int j = 0;; ++j) {
            const std::string statement = m_partner->ReadString(section, kStatementKey + std::to_string(j), "");
            if (statement.empty())
                break;
            // A dropped record does not end the numbering. If Statement1 of three is invalid, 0
            // and 2 are kept and stand at positions 0 and 1 of the list.
            if (!variant->AddStatement(std::make_unique<CUploadStatement>(j, statement)))
                os::logDebug("transfer", "[" + section + "] Statement" + std::to_string(j) + "=" + statement +
                                             ": record dropped");
        }
        if (!Add(std::move(variant)))
            os::logDebug("transfer", "[" + std::string(kVariantsSection) + "] " + section + "=" + record +
                                         ": variant dropped");
    }
    return !m_variants.empty();
}

bool CUploadVariants::Add(std::unique_ptr<CUploadVariant> variant) {
    if (!variant || !variant->IsValid())
        return false;
    m_variants.push_back(std::move(variant));
    return true;
}

const CUploadVariant* CUploadVariants::FindNext(Position& position, UploadVariantKind kind) const {
    // The position moves past the match before returning, so repeated calls walk the list. For
    // kinds 0, 1, 0 and a search for Macro from 0, the calls return the first and third variant,
    // leave the position at 1 and then 3, and then give null.
    for (; position < m_variants.size(); ++position)
        if (m_variants[position]->IsKind(kind))
            return m_variants[position++].get();
    return nullptr;
}
