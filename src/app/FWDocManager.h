#pragma once
// The program's document manager: file dialogs whose filters come from the
// templates and their extra extensions, with the last directory and filter
// remembered in the profile section "DocManager" ("Directory", "Filter").

#include <string>
#include <vector>

#include "platform/ui/DocManager.h"

namespace ui {
class CDocTemplate;
}

// The filters of a file dialog, in order, with the preselected one and the
// default extension.
struct FileFilterList {
    struct Entry {
        std::string name;                   // cp1252
        std::vector<std::string> patterns;  // "*.TML", "*"
    };
    std::vector<Entry> entries;
    int preselected = 0;           // index into entries
    std::string defaultExtension;  // without the dot, empty for none
};

class CFWDocManager : public ui::CDocManager {
    QM_DECLARE_CLASS(CFWDocManager)
public:
    CFWDocManager() = default;

    bool DoPromptFileName(std::string& fileName, int titleId, int flags, bool openDialog,
                          ui::CDocTemplate* tmpl) override;

    // One entry of the filter name and the pattern "*" + extension (an
    // extension may join several with ";*").
    virtual void AppendFilter(const std::string& name, const std::string& extension, FileFilterList& filters);
    // The template's own entry, then one per extra-extension pair; with
    // wantDefault the own entry is preselected and its extension becomes the default.
    virtual void AppendTemplateFilters(ui::CDocTemplate* tmpl, FileFilterList& filters, bool wantDefault);
};
