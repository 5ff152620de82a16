#pragma once
// The two questions of the upload commands: which predefined upload variant
// of the partner to run ("Choose Upload Variant", dialog 1004) and which one
// statement to send ("Upload Command ...", dialog 1006).

#include <QDialog>
#include <memory>
#include <string>

#include "transfer/UploadVariants.h"

class CPartnerDevice;
class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;

class CChooseUploadVariantDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 1118;

    // Reads the partner's upload variants; the variants of kind 0 are listed
    // in file order and the first is selected.
    explicit CChooseUploadVariantDlg(const CPartnerDevice* partner, QWidget* parent = nullptr);

    // The variant chosen with OK, or null.
    const CUploadVariant* GetSelectedVariant() const { return m_selected; }
    QListWidget* list() const { return m_list; }
    QPushButton* okButton() const;

    void accept() override;

private:
    CUploadVariants m_variants;
    const CUploadVariant* m_selected = nullptr;
    QListWidget* m_list;
    QDialogButtonBox* m_buttons;
};

class CUploadCommandDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStatementId = 1130;
    static constexpr int kAsCommentId = 1131;

    // The statement field refuses carriage returns and line feeds.
    explicit CUploadCommandDlg(QWidget* parent = nullptr);

    // Before the dialog runs: what it shows; after OK: what the user chose.
    void SetStatement(const std::string& statement);
    void SetAsComment(bool asComment);
    const std::string& GetStatement() const { return m_statement; }
    bool IsAsComment() const { return m_asComment; }

    QLineEdit* statementEdit() const { return m_edit; }
    QCheckBox* asCommentBox() const { return m_check; }

    void accept() override;

private:
    std::string m_statement;
    bool m_asComment = false;
    QLineEdit* m_edit;
    QCheckBox* m_check;
};
