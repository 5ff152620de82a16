#pragma once
// The view base of every plain-text document (the Tamrel editor view and the
// log view derive from it): plain text in the application's default font
// without wrapping, page margins per view class in the profile, printing with
// a header band, keyword help and the caret position in the status bar.

#include <memory>
#include <string>

#include "platform/print/PageMargins.h"
#include "platform/textstore/FindReplace.h"
#include "platform/textstore/TextEdit.h"
#include "platform/ui/View.h"

class CBasicTextDocument;

namespace print {
class TextJob;
}

class CBasicTextViewer : public textstore::TextEdit, public ui::CView {
    Q_OBJECT
    QM_DECLARE_CLASS(CBasicTextViewer)
public:
    CBasicTextViewer();
    ~CBasicTextViewer() override;

    QWidget* widget() override { return this; }
    CBasicTextDocument* GetTextDocument() const;

    // Margins from the profile, then the base; a read-only document makes the
    // control read-only; the caret goes to the start of the text.
    void OnInitialUpdate() override;
    void ToggleOverwriteMode() override;

    // The profile section of the view class's page margins.
    virtual std::string GetProfileSection() const { return "TextEditor"; }
    const print::PageMargins& GetPageMargins() const { return m_margins; }

    // The selection, trimmed, or the word at the caret, looked up as a partial
    // keyword; false when there is no text (the request goes on).
    bool OnKeywordHelp();
    // A print job of the document's text with the view's margins and font.
    std::unique_ptr<print::TextJob> CreatePrintJob() const;
    void OnPageSetup();
    // The default character format from the application's default font.
    void ApplyDefaultFont();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void onFilesDropped(const QStringList& files) override;

private:
    void ShowCaretPosition();
    void RegisterEditCommands();
    void RegisterFileCommands();

    print::PageMargins m_margins;
    textstore::Finder m_finder{this};
};

// The word at an offset of a line: from the offset right while on a letter or
// digit, back by one (not before the line start), left over other characters,
// then the run of letters and digits ending there. ASCII letters and digits.
std::string WordAtOffset(const std::string& line, int offset);
