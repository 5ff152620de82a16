/*
 * Asks the user for one choice or one line of text and keeps the answer in members that the caller
 * reads after OK. The variant dialog stores each variant's address in its list item and reads it
 * back from the selected item in accept. The statement dialog is filled through its setters and
 * copies the widgets back to its members in accept, so Cancel leaves those members as the setters
 * left them.
 */
#include "transfer/ui/UploadDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/ui/DataExchange.h"
#include "platform/ui/Text.h"

namespace {

constexpr int kVariantRole = Qt::UserRole;

// The item holds the address as an integer, not a copy, so the variant must live as long as the
// list and any use of the selected result. A null item gives null.
const CUploadVariant* variantOf(const QListWidgetItem* item) {
    return item ? reinterpret_cast<const CUploadVariant*>(item->data(kVariantRole).value<quintptr>()) : nullptr;
}

}  // namespace

// ---- choose upload variant ---------------------------------------------------

CChooseUploadVariantDlg::CChooseUploadVariantDlg(const CPartnerDevice* partner, QWidget* parent)
    : QDialog(parent),
      m_variants(partner),
      m_list(new QListWidget),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)) {
    setWindowTitle(QStringLiteral("Choose Upload Variant"));
    setObjectName(QStringLiteral("1004"));
    m_list->setObjectName(QString::number(kListId));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CChooseUploadVariantDlg::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this,
            [this] { okButton()->setEnabled(!m_list->selectedItems().isEmpty()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(m_buttons);

    // OK starts disabled. Selecting row 0 below fires itemSelectionChanged, whose handler enables
    // it; a partner without macro variants leaves the list empty and OK disabled. The connection
    // must therefore be made before the list is filled and selected.
    okButton()->setEnabled(false);
    CUploadVariants::Position position = 0;
    // The position carries the place in the variants from one call to the next, and the first null
    // ends the loop.
    while (const CUploadVariant* variant = m_variants.FindNext(position, UploadVariantKind::Macro)) {
        auto* item = new QListWidgetItem(ui::toQString(variant->GetName()), m_list);
        item->setData(kVariantRole, QVariant::fromValue(reinterpret_cast<quintptr>(variant)));
    }
    if (m_list->count() > 0) {
        m_list->setCurrentRow(0);
        m_list->setFocus();
    }
}

QPushButton* CChooseUploadVariantDlg::okButton() const { return m_buttons->button(QDialogButtonBox::Ok); }

void CChooseUploadVariantDlg::accept() {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // With nothing selected the dialog still closes as accepted and the result stays null, so a
    // caller has to test the variant as well as the dialog's result.
    if (!selected.isEmpty())
        m_selected = variantOf(selected.front());
    QDialog::accept();
}

// ---- upload command ----------------------------------------------------------

CUploadCommandDlg::CUploadCommandDlg(QWidget* parent)
    : QDialog(parent), m_edit(new QLineEdit), m_check(new QCheckBox(QStringLiteral("&Upload as comment"))) {
    setWindowTitle(QStringLiteral("Upload Command ..."));
    setObjectName(QStringLiteral("1006"));
    m_edit->setObjectName(QString::number(kStatementId));
    m_check->setObjectName(QString::number(kAsCommentId));
    // A line break would make the station's line protocol refuse the statement.
    m_edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\r\\n\\x{2028}\\x{2029}]*")), m_edit));
    m_edit->setMinimumWidth(320);
    auto* label = new QLabel(QStringLiteral("&Statement:"));
    // The buddy makes the label's mnemonic, Alt+S, move the focus to the edit field.
    label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CUploadCommandDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(m_check);
    layout->addWidget(buttons);
}

void CUploadCommandDlg::SetStatement(const std::string& statement) {
    m_statement = statement;
    ui::DataExchange load(ui::DataExchange::Direction::Load);
    load.Text(m_edit, m_statement);
}

void CUploadCommandDlg::SetAsComment(bool asComment) {
    m_asComment = asComment;
    m_check->setChecked(asComment);
}

void CUploadCommandDlg::accept() {
    ui::DataExchange save(ui::DataExchange::Direction::Save);
    save.Check(m_check, m_asComment);
    save.Text(m_edit, m_statement);
    // A failed exchange keeps the dialog open, so the user can correct the entry or cancel.
    if (!save.failed())
        QDialog::accept();
}
