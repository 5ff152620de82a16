#pragma once
// The document base of every plain-text document (the Tamrel document and the
// log file document derive from it). The text lives in a text store that works
// with or without a view; the file is held while the document is open. Two
// commands convert the whole text between the DOS (OEM) and the Windows (ANSI)
// character set.

#include <string>

#include "platform/textstore/TextStore.h"
#include "platform/ui/HeldFileDocument.h"

class CBasicTextViewer;

class CBasicTextDocument : public ui::CHeldFileDocument {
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

    textstore::TextStore& GetTextStore() { return m_store; }
    const textstore::TextStore& GetTextStore() const { return m_store; }
    // The text view of the document, if one is bound.
    CBasicTextViewer* GetView() const { return m_view; }

    // Opens as a held file does; a large file shows how far its loading is.
    bool OnOpenDocument(const std::string& path) override;
    void DeleteContents() override;

    // 32787 (toDos) and 32788: every character of the text converted.
    void ConvertCharacterSet(bool toDos);

protected:
    void OnChangedViewList() override;
    bool ReadContents(std::string_view bytes) override;
    std::string WriteContents() override;

private:
    textstore::TextStore m_store;
    CBasicTextViewer* m_view = nullptr;
    std::string m_loadingPath;
    bool m_convertedToWindows = false;
    bool m_convertedToDos = false;
};
