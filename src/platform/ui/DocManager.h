#pragma once
// The document manager: the templates in registration order, opening a file
// with the template that fits it best, the file dialogs, and saving and
// closing all documents.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Command.h"

namespace ui {

class CDocTemplate;
class CDocument;

class CDocManager : public CCmdTarget {
    QM_DECLARE_CLASS(CDocManager)
public:
    CDocManager();
    ~CDocManager() override;

    void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
    std::vector<CDocTemplate*> GetTemplates() const;

    // A file already open activates its window; otherwise the best-matching
    // template opens it (already open > native > foreign). Null on failure.
    virtual CDocument* OpenDocumentFile(const std::string& path);
    // Asks for a file name (open or save); fileName is the proposal in and the
    // choice out. titleId names the dialog's title string. tmpl limits the
    // filters to one template (null: all templates).
    virtual bool DoPromptFileName(std::string& fileName, int titleId, int flags, bool openDialog,
                                  CDocTemplate* tmpl);

    void OnFileNew();
    void OnFileOpen();
    bool SaveAllModified();
    void CloseAllDocuments();
    int GetOpenDocumentCount() const;

private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
};

}  // namespace ui
