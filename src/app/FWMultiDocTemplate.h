#pragma once
// The program's document template: the framework's multi-document template
// with extra file extensions (string resource id + 100: lines of filter name
// and extension pairs) and an optional limit to a single open document.

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/DocTemplate.h"

class CFWMultiDocTemplate : public ui::CDocTemplate {
    QM_DECLARE_CLASS(CFWMultiDocTemplate)
public:
    CFWMultiDocTemplate(int resourceId, const rtti::Class* documentClass, const rtti::Class* frameClass,
                        const rtti::Class* viewClass, bool singleDocument);

    int GetExtraExtensionsID() const { return GetResourceId() + 100; }
    // (filter name, extension) pairs; an extension may join several with ";*".
    std::vector<std::pair<std::string, std::string>> GetExtraExtensions() const;
    bool IsSingleDocument() const { return m_singleDocument; }

    // Native also when the path's extension equals one of the extra extensions, any letter case.
    Confidence MatchDocType(const std::string& path, ui::CDocument*& match) override;
    // A single-document template that holds a document loads the file into it
    // (after the save question; Cancel keeps it unchanged) instead of making a window.
    ui::CDocument* OpenDocumentFile(const std::string& path, bool makeVisible = true) override;

private:
    bool m_singleDocument;
};
