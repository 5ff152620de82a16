#pragma once
// A document: the data of one file, shown by one or more views. Open and New
// run DeleteContents, then the load, then clear the modified flag. A document
// deletes itself when its last view goes (unless auto-delete is off).

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fileshare/SharedFile.h"
#include "platform/ui/Command.h"

namespace ui {

class CDocTemplate;
class CMDIChildWnd;
class CView;

enum class FileAccess { Read, Write };

class CDocument : public CCmdTarget {
    QM_DECLARE_CLASS(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const std::string& GetPathName() const { return m_pathName; }
    // Sets the path and the title (the file's name) and enters the recent-file list.
    virtual void SetPathName(const std::string& path, bool addToRecentFiles = true);
    const QString& GetTitle() const { return m_title; }
    virtual void SetTitle(const QString& title);

    bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true);

    CDocTemplate* GetDocTemplate() const { return m_template; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    // The distinct frames of the views, in view order.
    std::vector<CMDIChildWnd*> GetFrames() const;
    // Calls OnUpdate of every view but the sender, at once.
    void UpdateAllViews(CView* sender, int hint = 0, rtti::Object* object = nullptr);

    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::string& path);
    virtual bool OnSaveDocument(const std::string& path);
    // Detaches and destroys every frame, then DeleteContents, then deletes the
    // document when auto-delete is on.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // File > Close: a close request to each of the document's windows, up to
    // the first that stays.
    void OnFileClose();
    // Asks to save changes (Yes, No, Cancel); false when the user cancels or the save fails.
    virtual bool SaveModified();
    // True unless this is the document's last frame and SaveModified refuses.
    virtual bool CanCloseFrame(CMDIChildWnd* frame);
    // Saves under the path, which becomes the document's; an empty path asks for one (Save As).
    virtual bool DoSave(const std::string& path);
    virtual bool DoFileSave();

    bool autoDelete() const { return m_autoDelete; }
    void setAutoDelete(bool on) { m_autoDelete = on; }

protected:
    virtual void OnChangedViewList();
    // The file a load or save works on; the base opens one for this call only.
    virtual fileshare::SharedFile* GetFile(const std::string& path, FileAccess access);
    // abort: the load failed.
    virtual void ReleaseFile(fileshare::SharedFile* file, bool abort);
    // The document's contents from and to the file's bytes.
    virtual bool ReadContents(std::string_view bytes);
    virtual std::string WriteContents();

    // The path, that it could not be opened or saved, and the system's reason
    // for the errno value (none for 0).
    void ReportOpenFailure(const std::string& path, int error = 0);
    void ReportSaveFailure(const std::string& path, int error = 0);
    // The user stopped the load in ReadContents: the open fails without a report.
    void SetLoadCancelled() { m_loadCancelled = true; }

private:
    friend class CDocTemplate;

    void UpdateFrameTitles();

    std::string m_pathName;
    QString m_title;
    bool m_modified = false;
    bool m_autoDelete = true;
    bool m_loadCancelled = false;
    CDocTemplate* m_template = nullptr;
    std::vector<CView*> m_views;
    std::unique_ptr<fileshare::SharedFile> m_transientFile;
};

}  // namespace ui
