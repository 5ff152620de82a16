#include "app/FWMultiDocTemplate.h"

#include "platform/strings/StringTable.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"

QM_IMPLEMENT_CLASS(CFWMultiDocTemplate, ui::CDocTemplate, false, 0)

CFWMultiDocTemplate::CFWMultiDocTemplate(int resourceId, const rtti::Class* documentClass,
                                         const rtti::Class* frameClass, const rtti::Class* viewClass,
                                         bool singleDocument)
    : ui::CDocTemplate(resourceId, documentClass, frameClass, viewClass), m_singleDocument(singleDocument) {}

std::vector<std::pair<std::string, std::string>> CFWMultiDocTemplate::GetExtraExtensions() const {
    std::vector<std::string> lines;
    std::string text = strings::get(GetExtraExtensionsID());
    size_t start = 0;
    while (!text.empty() && start <= text.size()) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        pairs.emplace_back(lines[i], lines[i + 1]);
    return pairs;
}

ui::CDocTemplate::Confidence CFWMultiDocTemplate::MatchDocType(const std::string& path, ui::CDocument*& match) {
    Confidence confidence = ui::CDocTemplate::MatchDocType(path, match);
    if (confidence >= yesAttemptNative)
        return confidence;
    match = nullptr;
    // A combined entry (".TML;*.KQR;...") never equals one extension; each
    // type matches through its own pair.
    for (const auto& [name, extension] : GetExtraExtensions())
        if (ui::hasExtension(path, extension))
            return yesAttemptNative;
    return confidence;
}

ui::CDocument* CFWMultiDocTemplate::OpenDocumentFile(const std::string& path, bool makeVisible) {
    if (!m_singleDocument || GetDocuments().empty())
        return ui::CDocTemplate::OpenDocumentFile(path, makeVisible);
    ui::CDocument* document = GetDocuments().front();
    if (!document->SaveModified())
        return document;
    if (!LoadDocument(document, path)) {
        document->OnCloseDocument();
        return nullptr;
    }
    if (!path.empty())
        document->SetPathName(path);
    std::vector<ui::CMDIChildWnd*> frames = document->GetFrames();
    if (!frames.empty())
        InitialUpdateFrame(frames.front(), document, makeVisible);
    return document;
}
