/*
 * Shows the progress of a block listing and turns its end into the result of Run. The dialog
 * counts as running from construction, so Cancel asks even before Run is called. Finish and Run
 * may come in either order.
 */
#include "transfer/ui/UploadingContentDlg.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "transfer/ContentUploader.h"

namespace {

constexpr int kAbortQuestion = 1214;
const char* const kCaption = "Uploading content ...";

}  // namespace

CUploadingContentDlg::CUploadingContentDlg(CContentUploader* owner, const QString& stationName, QWidget* parent)
    : CTransferDialog(owner, kAbortQuestion, kCaption, stationName, parent, {}) {
    setObjectName(QStringLiteral("1008"));
    AddField(Statement, "Current upload statement:");
    AddField(Block, "Current block detected:");
    FinishLayout(nullptr);
    SetRunning(true);
}

void CUploadingContentDlg::SetStatement(const std::string& statement) {
    ShowField(Statement, ui::toQString(statement));
}

void CUploadingContentDlg::SetBlock(const std::string& beginLine) {
    if (beginLine == m_block)
        return;
    m_block = beginLine;
    ShowField(Block, ui::toQString(beginLine));
}

// Inside the listing's callbacks a message box would run their events again.
void CUploadingContentDlg::PostMessage(const std::string& text) { ui::postMessageBox(ui::toQString(text)); }

void CUploadingContentDlg::Finish(bool success) {
    SetRunning(false);
    WhenQuestionClosed([this, success] {
        // Set before accept, so that a later Run can tell a listing that has already ended from
        // one still going.
        m_finished = true;
        if (success) {
            accept();
            return;
        }
        ShowField(Statement, QString());
        ShowField(Block, QString());
        ShowEndButtons();
    });
}

bool CUploadingContentDlg::Run() {
    // A listing may end before the dialog is shown.
    if (m_finished && result() == QDialog::Accepted)
        return true;
    return exec() == QDialog::Accepted;
}
