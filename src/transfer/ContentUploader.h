#pragma once
// Asks the station which blocks it holds: the partner's content listing (its
// first upload variant of kind 1) runs while a modal display is shown, and
// every line the station lists goes into a block structure as if it were
// program text. Station error replies and failed statements are told in
// messages shown after the callback that met them; a failed statement also
// aborts the listing.

#include <functional>
#include <memory>
#include <string>

#include "transfer/UploadTransaction.h"
#include "transfer/UploadVariants.h"

class CContentListingDisplay;
class CTamrelFileContent;

class CContentUploader : public CUploadTransaction {
    QM_DECLARE_CLASS(CContentUploader)
public:
    // Makes the display for a listing of the named station.
    using DisplayFactory =
        std::function<std::unique_ptr<CContentListingDisplay>(CContentUploader& owner, const std::string& station)>;

    CContentUploader() = default;
    CContentUploader(CTransactionServer* server, const CTamrelParser* parser, CTerminalDisplay* echoTerminal,
                     DisplayFactory makeDisplay);
    ~CContentUploader() override;

    // Empties the target and fills it with the listing; the display is shown
    // meanwhile. True when the listing ended without any error and the user
    // confirmed. False at once while registered, without a partner, a
    // listing variant or a display, or for a null target.
    virtual bool Start(CTamrelFileContent* target);

    int GetLines() const { return m_lines; }

protected:
    void OnUploadStatement(const CUploadStatement& statement) override;
    void OnListedLine(const std::string& line, bool errorReply) override;
    void OnStationError(CTamrelLine& errorLine) override;
    void OnFailedStatement(TransactionResult code) override;
    void OnTransferModeFailed() override;
    void OnFinished() override;

private:
    void PostMessage(const std::string& text);

    DisplayFactory m_makeDisplay;
    CUploadStatements m_statements;
    CTamrelFileContent* m_target = nullptr;    // the caller's
    CContentListingDisplay* m_display = nullptr;  // owned by Start while it runs
    int m_lines = 0;
};
