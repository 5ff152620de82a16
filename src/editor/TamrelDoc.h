#pragma once
// The document of a Tamrel program text (template 2: *.tml and the device
// configuration types). On top of the text it keeps the block structure, the
// downloader with the parts it sends, the uploader with the statements it
// sends, and the list of transfer errors. It decides when a transfer may
// start, locks the editor while one runs, keeps errors attached to their
// lines after edits and offers the transfer commands. A download never
// changes the text; an upload only appends to it.

#include <QString>
#include <QTimer>
#include <memory>
#include <string>

#include "lang/TamrelFileContent.h"
#include "textdoc/BasicTextDocument.h"
#include "transfer/DownloadParts.h"
#include "transfer/TransferError.h"
#include "transfer/TransferTarget.h"
#include "transfer/UploadVariants.h"

class CCommunicationServer;
class CPartnerDevice;
class CTamrelDocServices;
class CContentListingDisplay;
class CContentUploader;
class CTamrelDownloader;
class CTamrelParser;
class CTamrelUploader;

// Update hints of the document; 0 updates everything.
enum class TamrelDocHint : int {
    All = 0,
    EditorLock = 1,
    ContentBuilt = 2,
    BlockAdded = 3,   // the object is the new block
    ErrorsChanged = 4,
};

class CTamrelDoc : public CBasicTextDocument, public CDownloadTarget, public CUploadTarget {
    QM_DECLARE_CLASS(CTamrelDoc)
public:
    // The services of the running application, when it offers them.
    CTamrelDoc();
    explicit CTamrelDoc(const CTamrelDocServices* services);
    ~CTamrelDoc() override;

    // Block structure. A full build when the structure does not match the
    // text; true when it is valid afterwards.
    bool BuildContent(bool updateViews);
    const CTamrelFileContent& GetFileContent() const override { return m_content; }
    bool IsContentValid() const { return m_contentValid; }
    // Counts the full builds: the blocks of an older count are gone.
    int GetContentGeneration() const { return m_contentGeneration; }
    // Appends a line (uploads) and extends the structure by it; the block
    // that holds it, or the last block, or null. The text goes into the
    // editor a little later, together with the lines that follow it; the
    // document's own readers of the text (builds, selections, saves, the end
    // of the upload) put it in first.
    CTamrelBlock* AppendLine(const std::string& text) override;
    // Every edit makes the structure invalid.
    void SetModifiedFlag(bool modified = true) override;
    // Selects the block's or the line's text in the editor with three lines
    // visible above it.
    bool SelectBlock(const CTamrelBlock* block);
    bool SelectLine(const CTamrelLine* line);

    // Transfers.
    bool CanDownload() const;
    bool CanUpload() const;
    // The caller has filled the download parts.
    bool StartDownload(bool withPrePost, bool showProgress);
    bool IsDownloadRunning() const { return m_downloadRunning; }
    bool IsUploadRunning() const { return m_uploadRunning; }
    CDownloadParts& GetDownloadParts() { return m_parts; }
    CTamrelDownloader& GetDownloader() { return *m_downloader; }
    // The caller has filled the upload statements.
    bool StartUpload(bool showProgress);
    CUploadStatements& GetUploadStatements() { return m_statements; }
    CTamrelUploader& GetUploader() { return *m_uploader; }
    CPartnerDevice* GetCurrentPartner() const;
    void SetEditorLock(bool lock);
    bool IsEditorLocked() const;

    // The download commands; the parts are replaced.
    bool DownloadBlock(const CTamrelBlock& block);
    bool DownloadBlockAt(int line);
    bool DownloadLines(int first, int last, bool withPrePost, bool showProgress);
    bool DownloadWholeDocument();
    // 39012: the blocks the user chooses, in the order chosen.
    bool DownloadChosenBlocks();

    // The upload commands; the statements are replaced and the replies
    // appended at the end of the text. 39021: the blocks the user chooses
    // from the station's listing; 39022: a predefined variant of the
    // partner; 39023 and 39020: one typed statement.
    bool UploadChosenBlocks();
    bool UploadPredefined();
    bool UploadByCommand();

    // Transfer errors.
    const CTransferErrorList& GetTransferErrors() const override { return m_errors; }
    bool AddTransferError(CTransferError* error) override;
    // Removed and deleted; false when it was not listed.
    bool RemoveTransferError(CTransferError* error);
    // Moves the context to where its line is now; false when not found.
    bool RelocateErrorContext(CTamrelContext* context);

    // The downloader's view of the document.
    std::string GetDocumentTitle() const override;
    std::string GetLine(int& index) const override { return CBasicTextDocument::GetLine(index); }
    void ShowMessage(const std::string& text) override;
    void OnDownloadFinished() override;
    CDownloadProgress* CreateDownloadProgress(CTamrelDownloader& owner) override;
    // The uploader's.
    void OnUploadFinished() override;
    CUploadProgress* CreateUploadProgress(CTamrelUploader& owner) override;

    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    bool CanCloseFrame(ui::CMDIChildWnd* frame) override;

private:
    void FlushAppendedText();
    void RegisterCommands();
    bool SelectLines(int first, int last);
    // The index of the context's line within the candidate block; -1 when not found.
    int FindLineInBlock(const CTamrelLine& line, const CTamrelBlock& candidate) const;
    void RemoveDownloadErrorsInParts();
    // The user's questions; tests answer in place of the dialogs. Each is
    // false when the user cancelled.
    // The blocks chosen from those of the structure, in the order chosen.
    virtual bool ChooseBlocks(const CTamrelFileContent& from, std::vector<CTamrelBlock*>& chosen);
    // The statements of the current partner's upload variant chosen.
    virtual bool ChooseUploadVariant(CUploadStatements& statements);
    // One statement, and whether its replies become comment lines.
    virtual bool AskUploadCommand(std::string& statement, bool& asComment);
    // The display of the station's content listing.
    virtual std::unique_ptr<CContentListingDisplay> CreateContentListingDisplay(CContentUploader& owner,
                                                                                const std::string& station);
    // 1210; true only for Yes.
    bool ConfirmErrorsRemoved() const;
    // 1215 when the document has text; true only for Yes or an empty text.
    bool ConfirmAppendToText() const;

    const CTamrelDocServices* m_services;  // not owned
    const CTamrelParser* m_parser = nullptr;
    CCommunicationServer* m_server = nullptr;
    CTamrelFileContent m_content;
    bool m_contentValid = false;
    int m_contentGeneration = 0;
    QString m_appendedText;  // waits for the timer
    int m_appendIndex = 0;   // the line the next appended text goes into
    QTimer m_appendTimer;
    std::unique_ptr<CTamrelDownloader> m_downloader;
    CDownloadParts m_parts{&m_content};
    bool m_downloadRunning = false;
    std::unique_ptr<CTamrelUploader> m_uploader;
    CUploadStatements m_statements;
    bool m_uploadRunning = false;
    CTransferErrorList m_errors;
};
