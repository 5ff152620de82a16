#pragma once
// A document template: the document, frame and view classes of one document
// type, its seven-field document string (string id = resource id) and its
// menu. It opens files into new documents, each in a new frame.

#include <QIcon>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Command.h"
#include "platform/ui/Menu.h"

namespace ui {

class CDocument;
class CMDIChildWnd;

class CDocTemplate : public CCmdTarget {
    QM_DECLARE_CLASS(CDocTemplate)
public:
    // Fields of the document string, separated by line feeds.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    // How well a file fits a template, best last.
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    CDocTemplate(int resourceId, const rtti::Class* documentClass, const rtti::Class* frameClass,
                 const rtti::Class* viewClass);
    ~CDocTemplate() override;

    int GetResourceId() const { return m_resourceId; }
    const rtti::Class* GetViewClass() const { return m_viewClass; }
    // A field of the document string (cp1252), empty when missing.
    std::string GetDocString(DocStringIndex index) const;

    const std::vector<CDocument*>& GetDocuments() const { return m_documents; }
    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);

    // A document of this template already showing the file (same device and
    // inode) gives yesAlreadyOpen; the template's extension, any letter case,
    // native; anything else foreign.
    virtual Confidence MatchDocType(const std::string& path, CDocument*& match);
    // An empty path makes a new untitled document. Null when it fails.
    virtual CDocument* OpenDocumentFile(const std::string& path, bool makeVisible = true);
    // docName followed by a counter: "Tamrel1", "Tamrel2", ...
    virtual void SetDefaultTitle(CDocument* document);

    CDocument* CreateNewDocument();
    CMDIChildWnd* CreateNewFrame(CDocument* document);
    void InitialUpdateFrame(CMDIChildWnd* frame, CDocument* document, bool makeVisible = true);

    bool SaveAllModified();
    void CloseAllDocuments();

    // Fills a document: an empty path makes it new and untitled, any other
    // loads the file (with the wait cursor).
    bool LoadDocument(CDocument* document, const std::string& path);

    void SetMenu(MenuSpec menu) { m_menu = std::move(menu); }
    const MenuSpec& GetMenu() const { return m_menu; }
    // The icon of the document type, which its windows show.
    void SetIcon(const QIcon& icon) { m_icon = icon; }
    const QIcon& GetIcon() const { return m_icon; }

private:
    int m_resourceId;
    const rtti::Class* m_documentClass;
    const rtti::Class* m_frameClass;
    const rtti::Class* m_viewClass;
    std::vector<CDocument*> m_documents;
    int m_untitledCount = 0;
    MenuSpec m_menu;
    QIcon m_icon;
};

// Files from this size on load with their window shown and their progress told.
inline constexpr uint64_t kLargeFileBytes = 4u << 20;
bool IsLargeFile(const std::string& path);

// True when the path ends with the extension (".TML"), any letter case.
bool hasExtension(const std::string& path, const std::string& extension);

}  // namespace ui
