#pragma once
// What a transfer needs of the document it works for, and what it shows the
// user. The Tamrel document implements these; tests record them.

#include <cstdint>
#include <string>

class CContentUploader;
class CTamrelBlock;
class CTamrelDownloader;
class CTamrelFileContent;
class CTamrelUploader;
class CTransferError;
class CTransferErrorList;

// The part every transfer shares: the errors it meets and its messages.
class CTransferTarget {
public:
    // Shown in the captions of the transfer's dialogs.
    virtual std::string GetDocumentTitle() const = 0;
    // The document's block structure.
    virtual const CTamrelFileContent& GetFileContent() const = 0;
    // The list takes the error; false when it refused it (the caller then
    // deletes it).
    virtual bool AddTransferError(CTransferError* error) = 0;
    virtual const CTransferErrorList& GetTransferErrors() const = 0;
    // A message with an OK button (cp1252).
    virtual void ShowMessage(const std::string& text) = 0;

protected:
    ~CTransferTarget() = default;
};

// What a download shows while it runs. Modeless while the download runs;
// at the end it shows the final figures until the user confirms.
class CDownloadProgress {
public:
    virtual bool Open() = 0;
    virtual void SetTotalLines(int lines) = 0;
    virtual void SetLines(int lines) = 0;
    virtual void SetBlock(const std::string& beginLine) = 0;
    virtual void SetErrors(int errors) = 0;
    virtual void SetFreeMemoryBefore(int32_t bytes) = 0;
    virtual void SetFreeMemoryAfter(int32_t bytes) = 0;
    // The summary, until the user confirms it; the display then disposes of
    // itself (not necessarily at once) and the downloader forgets it.
    virtual void ShowSummary() = 0;
    // Disposes of a display that is no longer wanted (it did not open).
    virtual void Discard() = 0;

protected:
    ~CDownloadProgress() = default;
};

class CDownloadTarget : public CTransferTarget {
public:
    // The line at the index as the document holds it; the index becomes -1
    // past the end of the text.
    virtual std::string GetLine(int& index) const = 0;
    // The download has ended, whatever its outcome.
    virtual void OnDownloadFinished() = 0;
    // A progress display for the downloader, or null.
    virtual CDownloadProgress* CreateDownloadProgress(CTamrelDownloader& owner) = 0;

protected:
    ~CDownloadTarget() = default;
};

// What an upload shows while it runs; modeless, then the summary as for a
// download.
class CUploadProgress {
public:
    virtual bool Open() = 0;
    virtual void SetStatement(const std::string& statement) = 0;
    virtual void SetLines(int lines) = 0;
    // Acts only when the text differs from the one shown.
    virtual void SetBlock(const std::string& beginLine) = 0;
    virtual void SetErrors(int errors) = 0;
    virtual void ShowSummary() = 0;
    virtual void Discard() = 0;

protected:
    ~CUploadProgress() = default;
};

class CUploadTarget : public CTransferTarget {
public:
    // Appends one line at the end of the text and extends the block
    // structure by it: the block that now holds it, or the last block, or
    // null.
    virtual CTamrelBlock* AppendLine(const std::string& text) = 0;
    // The upload has ended, whatever its outcome.
    virtual void OnUploadFinished() = 0;
    // A progress display for the uploader, or null.
    virtual CUploadProgress* CreateUploadProgress(CTamrelUploader& owner) = 0;

protected:
    ~CUploadTarget() = default;
};

// The modal display of a content listing ("Uploading content ..."); the
// listing runs while it is shown.
class CContentListingDisplay {
public:
    virtual ~CContentListingDisplay() = default;
    virtual void SetStatement(const std::string& statement) = 0;
    // Acts only when the text differs from the one shown.
    virtual void SetBlock(const std::string& beginLine) = 0;
    // A message shown once the current callback has returned, in order.
    virtual void PostMessage(const std::string& text) = 0;
    // The listing has ended: a success closes the display as confirmed, a
    // failure waits for the user to confirm.
    virtual void Finish(bool success) = 0;
    // Shows the display until it is closed; true when it was confirmed.
    virtual bool Run() = 0;
};
