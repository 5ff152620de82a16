#pragma once
// The problems met during a download or an upload. Each is one object: a
// station error reply (the station answered a statement with a line of the
// error category) or a failed statement (the transaction ended with a failure
// code). It tells which transfer it belongs to, where in the program text the
// problem lies (a context of block and line) and what to show. A document's
// transfer error list owns its errors.

#include <memory>
#include <string>
#include <vector>

#include "comm/CommTypes.h"
#include "lang/TamrelContext.h"
#include "platform/rtti/Class.h"

// 0 only in a default-made error.
enum class TransferErrorKind : int {
    None = 0,
    Upload = 1,
    Download = 2,
};

class CTransferError : public rtti::Object {
    QM_DECLARE_CLASS(CTransferError)
public:
    CTransferError();
    // Takes ownership of the context.
    CTransferError(TransferErrorKind kind, CTamrelContext* context);
    ~CTransferError() override;
    CTransferError(const CTransferError&) = delete;
    CTransferError& operator=(const CTransferError&) = delete;

    TransferErrorKind GetKind() const { return m_kind; }
    // Never null: an error without a context answers an empty one.
    CTamrelContext& GetContext();
    const CTamrelContext& GetContext() const;
    // Empty for the base class.
    virtual std::string GetDescription() const;

private:
    TransferErrorKind m_kind = TransferErrorKind::None;
    std::unique_ptr<CTamrelContext> m_context;
};

// A statement that failed: its description is the result's text.
class CCommTransferError : public CTransferError {
    QM_DECLARE_CLASS(CCommTransferError)
public:
    CCommTransferError() = default;
    CCommTransferError(TransferErrorKind kind, CTamrelContext* context, TransactionResult code);

    TransactionResult GetCode() const { return m_code; }
    std::string GetDescription() const override;

private:
    TransactionResult m_code = TransactionResult::NoError;
};

// A station error reply: its description is the station's line as received.
class CTamrelTransferError : public CTransferError {
    QM_DECLARE_CLASS(CTamrelTransferError)
public:
    CTamrelTransferError() = default;
    CTamrelTransferError(TransferErrorKind kind, CTamrelErrorContext* context);

    // The station's reply line; an empty line when the context is a plain one.
    const CTamrelLine& GetErrorLine() const;
    std::string GetDescription() const override;
};

// The errors of one document in the order they were added; each at most once.
class CTransferErrorList : public rtti::Object {
    QM_DECLARE_CLASS(CTransferErrorList)
public:
    using Position = size_t;  // 0: the end
    CTransferErrorList() = default;
    // Deletes every listed error.
    ~CTransferErrorList() override;
    CTransferErrorList(const CTransferErrorList&) = delete;
    CTransferErrorList& operator=(const CTransferErrorList&) = delete;

    // False for null. True when listed already (not added twice); otherwise
    // appended, and the list owns it from now on.
    bool Add(CTransferError* error);
    // Unlinks without deleting: the caller owns the error again. False for
    // null or an error that is not listed.
    bool Remove(CTransferError* error);
    void RemoveAll();
    bool Contains(const CTransferError* error) const;

    int GetCount() const { return static_cast<int>(m_errors.size()); }
    // Iteration in list order: for (auto pos = GetHeadPosition(); pos;) GetNext(pos);
    Position GetHeadPosition() const { return m_errors.empty() ? 0 : 1; }
    // The error at the position, which then moves on; null at the end.
    CTransferError* GetNext(Position& position) const;
    const std::vector<std::unique_ptr<CTransferError>>& GetErrors() const { return m_errors; }

private:
    std::vector<std::unique_ptr<CTransferError>> m_errors;
};
