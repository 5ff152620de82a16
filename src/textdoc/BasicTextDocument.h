#pragma once
// The document base of every plain-text document (the Tamrel document and the
// log file document derive from it). The text lives in a text store that works
// with or without a view. While open, the document holds its file open and
// locked against other writers; a file that cannot be held for writing opens
// read-only and must be saved under another name. Two commands convert the
// whole text between the DOS (OEM) and the Windows (ANSI) character set.

#include <memory>
#include <string>

#include "platform/fileshare/SharedFile.h"
#include "platform/textstore/TextStore.h"
#include "platform/ui/Document.h"

class CBasicTextViewer;

class CBasicTextDocument : public ui::CDocument {
    QM_DECLARE_CLASS(CBasicTextDocument)
public:
    CBasicTextDocument();
    ~CBasicTextDocument() override;

    // Line access. Iterate with GetFirstLine, then GetLine with the index
    // incremented before each call, until the index is -1. Every line but the
    // last ends in "\r"; lines are whole, however long.
    int GetLineCount() const;
    std::string GetLine(int& index) const;
    std::string GetFirstLine(int& index) const;
    std::string GetLineText(int index) const;
    // Two or more lines, or a first line that is not empty.
    virtual bool HasText() const;
    // The file could only be opened for reading.
    virtual bool IsReadOnly() const;

    textstore::TextStore& GetTextStore() { return m_store; }
    const textstore::TextStore& GetTextStore() const { return m_store; }
    // The text view of the document, if one is bound.
    CBasicTextViewer* GetView() const { return m_view; }

    // Read-write denying write to others (created when asked); failing that,
    // and without create, read-only. Null after the failure was shown (with
    // create, as a failed save), with the system's reason.
    std::unique_ptr<fileshare::SharedFile> OpenFile(const std::string& path, bool& readOnly, bool create);
    void CloseFile();

    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    bool DoFileSave() override;
    void DeleteContents() override;

    // 32787 (toDos) and 32788: every character of the text converted.
    void ConvertCharacterSet(bool toDos);

protected:
    void OnChangedViewList() override;
    fileshare::SharedFile* GetFile(const std::string& path, ui::FileAccess access) override;
    void ReleaseFile(fileshare::SharedFile* file, bool abort) override;
    bool ReadContents(std::string_view bytes) override;
    std::string WriteContents() override;

private:
    textstore::TextStore m_store;
    CBasicTextViewer* m_view = nullptr;
    std::unique_ptr<fileshare::SharedFile> m_file;
    bool m_readOnly = false;
    bool m_convertedToWindows = false;
    bool m_convertedToDos = false;
};
