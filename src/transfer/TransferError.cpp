/*
 * Holds transfer problems as objects that pair a place in the program text with a description. The
 * derived classes differ in where the description comes from: a result code looked up in the
 * string table, or the station's line kept in the context. Callers pass errors as raw pointers
 * while the list holds them in unique_ptr, so ownership moves in Add and comes back in Remove.
 */
#include "transfer/TransferError.h"

#include <algorithm>

#include "platform/strings/StringTable.h"

QM_IMPLEMENT_CLASS(CTransferError, rtti::Object, true, 0)
QM_IMPLEMENT_CLASS(CCommTransferError, CTransferError, true, 0)
QM_IMPLEMENT_CLASS(CTamrelTransferError, CTransferError, true, 0)
QM_IMPLEMENT_CLASS(CTransferErrorList, rtti::Object, true, 0)

// ---- CTransferError ----------------------------------------------------------

CTransferError::CTransferError() = default;

CTransferError::CTransferError(TransferErrorKind kind, CTamrelContext* context) : m_kind(kind), m_context(context) {}

CTransferError::~CTransferError() = default;

CTamrelContext& CTransferError::GetContext() {
    // Created on first use and kept, so changes made through the reference stay with this error.
    if (!m_context)
        m_context = std::make_unique<CTamrelContext>();
    return *m_context;
}

const CTamrelContext& CTransferError::GetContext() const {
    // One shared empty context serves all errors without their own, so const access allocates
    // nothing and the reference stays valid.
    static const CTamrelContext empty;
    return m_context ? *m_context : empty;
}

std::string CTransferError::GetDescription() const { return std::string(); }

// ---- CCommTransferError ------------------------------------------------------

CCommTransferError::CCommTransferError(TransferErrorKind kind, CTamrelContext* context, TransactionResult code)
    : CTransferError(kind, context), m_code(code) {}

std::string CCommTransferError::GetDescription() const {
    // The texts are numbered in the order of the codes: code 3 is looked up at the base plus 3.
    return strings::get(kTransactionResultTextBase + static_cast<int>(m_code));
}

// ---- CTamrelTransferError ----------------------------------------------------

CTamrelTransferError::CTamrelTransferError(TransferErrorKind kind, CTamrelErrorContext* context)
    : CTransferError(kind, context) {}

const CTamrelLine& CTamrelTransferError::GetErrorLine() const {
    static const CTamrelLine empty;
    // A default-made error has no error context, so the cast gives null and the empty line is
    // answered.
    const auto* context = dynamic_cast<const CTamrelErrorContext*>(&GetContext());
    return context ? context->GetErrorLine() : empty;
}

std::string CTamrelTransferError::GetDescription() const { return GetErrorLine().GetText(); }

// ---- CTransferErrorList ------------------------------------------------------

CTransferErrorList::~CTransferErrorList() = default;

bool CTransferErrorList::Contains(const CTransferError* error) const {
    return std::any_of(m_errors.begin(), m_errors.end(), [error](const auto& listed) { return listed.get() == error; });
}

bool CTransferErrorList::Add(CTransferError* error) {
    if (!error)
        return false;
    // A second unique_ptr to the same error would delete it twice.
    if (!Contains(error))
        m_errors.emplace_back(error);
    return true;
}

bool CTransferErrorList::Remove(CTransferError* error) {
    auto it = std::find_if(m_errors.begin(), m_errors.end(), [error](const auto& listed) { return listed.get() == error; });
    if (!error || it == m_errors.end())
        return false;
    // Released before the erase, which would otherwise delete the error being handed back.
    it->release();
    m_errors.erase(it);
    return true;
}

void CTransferErrorList::RemoveAll() { m_errors.clear(); }

CTransferError* CTransferErrorList::GetNext(Position& position) const {
    // Positions are indexes plus one. With two errors, 1 answers the first and becomes 2, then 2
    // answers the second and becomes 0; a position beyond the list also ends at 0.
    if (position == 0 || position > m_errors.size()) {
        position = 0;
        return nullptr;
    }
    CTransferError* error = m_errors[position - 1].get();
    position = position < m_errors.size() ? position + 1 : 0;
    return error;
}
