/*
 * Keeps one open file for the life of a document and feeds loads and saves from it. Opening or
 * saving under a new path gets a file from OpenFile and stores it in m_file before the base class
 * runs, because GetFile then hands out that held file. m_readOnly records whether the file could
 * be had for writing and turns a plain save into Save As.
 */
#include "platform/ui/HeldFileDocument.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

namespace ui {

QM_IMPLEMENT_CLASS(CHeldFileDocument, CDocument, false, 0)

namespace {

namespace textid {
constexpr int ReadOnlyOrInUse = 1230;
constexpr int OpenedReadOnly = 1231;
constexpr int SaveUnderOtherName = 1232;
}  // namespace textid

void showReadOnly(const std::string& path, int consequence) {
    messageBox(format(textid::ReadOnlyOrInUse, Path{path}) + QStringLiteral("\n\n") + text(consequence), Buttons::Ok,
               Icon::Exclamation);
}

}  // namespace

std::unique_ptr<fileshare::SharedFile> CHeldFileDocument::OpenFile(const std::string& path, bool& readOnly,
                                                                   bool create) {
    // The flag stays true unless the write-denying open succeeds, so a null result also leaves it
    // true.
    readOnly = true;
    int error = 0;
    std::unique_ptr<fileshare::SharedFile> file = fileshare::SharedFile::openDenyWrite(path, create, &error);
    if (file)
        readOnly = false;
    else if (!create)
        file = fileshare::SharedFile::openReadOnly(path, &error);
    // Only a save creates: its failure is told as one.
    if (!file && create)
        ReportSaveFailure(path, error);
    else if (!file)
        ReportOpenFailure(path, error);
    return file;
}

void CHeldFileDocument::CloseFile() { m_file.reset(); }

bool CHeldFileDocument::OnOpenDocument(const std::string& path) {
    CloseFile();
    std::unique_ptr<fileshare::SharedFile> file = OpenFile(path, m_readOnly, false);
    if (!file)
        return false;
    if (m_readOnly)
        showReadOnly(path, textid::OpenedReadOnly);
    m_file = std::move(file);
    // A failed load must not leave the file held, or others would stay locked out of it.
    if (!CDocument::OnOpenDocument(path)) {
        CloseFile();
        return false;
    }
    return true;
}

bool CHeldFileDocument::OnSaveDocument(const std::string& path) {
    // The same file is the same device and inode, however the path is spelled.
    bool sameFile = m_file && m_file->refersTo(path);
    // For the held file the document's own flag decides; OpenFile overwrites this copy for another
    // file, so a failed open leaves m_readOnly as it was.
    bool readOnly = m_readOnly;
    std::unique_ptr<fileshare::SharedFile> fresh;
    if (!sameFile) {
        fresh = OpenFile(path, readOnly, true);
        if (!fresh)
            return false;
    }
    if (readOnly) {
        showReadOnly(path, textid::SaveUnderOtherName);
        return false;
    }
    // The swap comes before the base save so that GetFile gives the new file; assigning to m_file
    // closes the old one.
    if (fresh) {
        m_file = std::move(fresh);
        m_readOnly = false;
    }
    return CDocument::OnSaveDocument(path);
}

void CHeldFileDocument::OnCloseDocument() {
    CloseFile();
    CDocument::OnCloseDocument();
}

bool CHeldFileDocument::DoFileSave() {
    // The empty path makes DoSave ask for a name.
    if (m_readOnly)
        return DoSave(std::string());
    return CDocument::DoFileSave();
}

fileshare::SharedFile* CHeldFileDocument::GetFile(const std::string& path, FileAccess access) {
    return m_file ? m_file.get() : CDocument::GetFile(path, access);
}

// A file that is not the held one came from the base GetFile and goes back to the base class.
void CHeldFileDocument::ReleaseFile(fileshare::SharedFile* file, bool abort) {
    if (file != m_file.get())
        return CDocument::ReleaseFile(file, abort);
    // The held file stays open; a save has synced it already.
    if (abort)
        CloseFile();
}

}  // namespace ui
