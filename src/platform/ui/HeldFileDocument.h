#pragma once
// A document that holds its file open while it is open, locked against other
// writers. A file that cannot be held for writing opens read-only (with a
// notice) and must be saved under another name; a save under a new name holds
// the new file instead.

#include <memory>
#include <string>

#include "platform/fileshare/SharedFile.h"
#include "platform/ui/Document.h"

namespace ui {

class CHeldFileDocument : public CDocument {
    QM_DECLARE_CLASS(CHeldFileDocument)
public:
    // The file could only be opened for reading.
    virtual bool IsReadOnly() const { return m_readOnly; }

    // Read-write denying write to others (created when asked); failing that,
    // and without create, read-only. Null after the failure was shown (with
    // create, as a failed save), with the system's reason.
    std::unique_ptr<fileshare::SharedFile> OpenFile(const std::string& path, bool& readOnly, bool create);
    void CloseFile();

    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    void OnCloseDocument() override;
    // Save As while the file is read-only.
    bool DoFileSave() override;

protected:
    fileshare::SharedFile* GetFile(const std::string& path, FileAccess access) override;
    void ReleaseFile(fileshare::SharedFile* file, bool abort) override;

private:
    std::unique_ptr<fileshare::SharedFile> m_file;
    bool m_readOnly = false;
};

}  // namespace ui
