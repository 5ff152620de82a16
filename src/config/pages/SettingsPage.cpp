#include "config/pages/SettingsPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <memory>

#include "config/ConfigStorage.h"
#include "config/SectionArchive.h"
#include "config/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"

namespace {

// Ids for ui::text. The value 5001 is also that of kBaseTemplate, which is compared with template
// ids and not looked up as text.
constexpr int kNoDescription = 5001;
constexpr int kNewEntryPrompt = 35001;
constexpr int kDeleteEntryPrompt = 35002;
// An address book cannot read back a section name holding a bracket.
constexpr int kBracketInDescription = 65100;

}  // namespace

CSettingsPage::CSettingsPage(int templateId, CConfigSection* section) : m_section(section) {
    // Pages with another template get no controls here. They have to call CreateDescriptionRow
    // themselves if they want the combo, and until then its pointer is null.
    if (templateId != kBaseTemplate)
        return;
    setTitle(section ? ui::toQString(section->GetName()) : QString());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateDescriptionRow(true));
    layout->addStretch();
}

QWidget* CSettingsPage::CreateDescriptionRow(bool withBook, const QString& labelText) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_descriptionCombo = new QComboBox(row);
    m_descriptionCombo->setEditable(true);
    // Without this, pressing Enter on a typed name could add an item that carries no entry.
    m_descriptionCombo->setInsertPolicy(QComboBox::NoInsert);
    m_descriptionCombo->setMinimumContentsLength(kDescriptionLimit / 2);
    auto* label = new QLabel(labelText, row);
    label->setBuddy(m_descriptionCombo);
    layout->addWidget(label);
    layout->addWidget(m_descriptionCombo, 1);
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so selecting an entry
    // in code does not load its values.
    connect(m_descriptionCombo, &QComboBox::activated, this, [this] { OnDescriptionSelChange(); });
    if (withBook) {
        m_saveButton = new QPushButton(QStringLiteral("&Save"), row);
        m_saveButton->setStatusTip(ui::text(kNewEntryPrompt));
        m_deleteButton = new QPushButton(QStringLiteral("&Delete"), row);
        m_deleteButton->setStatusTip(ui::text(kDeleteEntryPrompt));
        layout->addWidget(m_saveButton);
        layout->addWidget(m_deleteButton);
        connect(m_saveButton, &QPushButton::clicked, this, [this] { OnNewEntry(); });
        connect(m_deleteButton, &QPushButton::clicked, this, [this] { OnDeleteEntry(); });
    }
    return row;
}

CSettings* CSettingsPage::GetSettings() const { return m_section ? m_section->GetSettings() : nullptr; }

CSectionArchive* CSettingsPage::GetArchive() const {
    // The cast gives null both for a null section and for one of a class without an archive.
    auto* section = dynamic_cast<CSectionWithArchive*>(m_section);
    return section ? section->GetArchive() : nullptr;
}

bool CSettingsPage::SettingsToPage(CSettings* settings) {
    if (!settings)
        return false;
    m_description = settings->GetDescription();
    return true;
}

bool CSettingsPage::PageToSettings(CSettings* settings) {
    if (!settings)
        return false;
    settings->SetDescription(m_description);
    return true;
}

bool CSettingsPage::HasArchive() const {
    return GetArchive() && m_descriptionCombo && m_saveButton && m_deleteButton;
}

CConfigSection* CSettingsPage::EntryAt(int index) const {
    // Covers the index -1 that a combo reports when nothing is selected.
    if (index < 0 || index >= m_descriptionCombo->count())
        return nullptr;
    // The cast back is right only because FillDescriptionCombo stores a CConfigSection pointer as
    // void*. Storing a pointer of another type would break it.
    return static_cast<CConfigSection*>(m_descriptionCombo->itemData(index).value<void*>());
}

void CSettingsPage::FillDescriptionCombo() {
    if (!HasArchive())
        return;
    // Keeps clearing, filling and selecting from setting off handlers of the combo's signals.
    QSignalBlocker quiet(m_descriptionCombo);
    m_descriptionCombo->clear();
    for (CConfigSection* entry : GetArchive()->GetSections())
        if (CSettings* settings = entry->GetSettings())
            ui::insertSorted(m_descriptionCombo, ui::toQString(settings->GetDescription()),
                             QVariant::fromValue(static_cast<void*>(entry)));
    // The entry the book itself would take for the Description.
    if (CConfigSection* wanted = GetArchive()->FindEntry(m_description))
        for (int i = 0; i < m_descriptionCombo->count(); ++i)
            if (EntryAt(i) == wanted) {
                m_descriptionCombo->setCurrentIndex(i);
                return;
            }
    // No entry has this Description, for example after a delete, so the page returns to the live
    // settings and edits not yet applied are replaced. UpdateData also restores the edit text,
    // which the refilling disturbed.
    SettingsToPage(GetSettings());
    UpdateData(false);
}

void CSettingsPage::ShowSettings(CSettings* settings) {
    // Null settings leave the members as they are. UpdateControls comes last, so that it finds the
    // controls already filled.
    SettingsToPage(settings);
    UpdateData(false);
    UpdateControls();
}

void CSettingsPage::OnDescriptionSelChange() {
    int index = m_descriptionCombo->currentIndex();
    if (index < 0)
        return ShowSettings(GetSettings());
    if (CConfigSection* entry = EntryAt(index))
        ShowSettings(entry->GetSettings());
}

void CSettingsPage::OnNewEntry() {
    // UpdateData has to run before the checks below: it fetches the typed Description and trims
    // it, so one made of blanks arrives there empty.
    if (!HasArchive() || !GetSettings() || !UpdateData(true))
        return;
    if (m_description.empty()) {
        ui::messageBox(ui::text(kNoDescription), ui::Buttons::Ok, ui::Icon::Exclamation, this);
        return;
    }
    if (m_description.find_first_of("[]") != std::string::npos) {
        ui::messageBox(ui::text(kBracketInDescription), ui::Buttons::Ok, ui::Icon::Exclamation, this);
        return;
    }
    // The page's values go into a clone, which leaves the live settings alone and also carries
    // values that the page does not show.
    std::unique_ptr<CSettings> copy(GetSettings()->Clone());
    if (!copy)
        return;
    // A temporary wrapper, since AddEntry takes a section. AddEntry copies or clones the settings,
    // so wrapper and clone can both go at the end of this method.
    CConfigSection entry(nullptr, m_description, copy.get());
    if (PageToSettings(copy.get()) && GetArchive()->AddEntry(&entry))
        FillDescriptionCombo();
    UpdateControls();
}

void CSettingsPage::OnDeleteEntry() {
    if (!HasArchive())
        return;
    // The entry chosen last, whatever was typed over its name since.
    CConfigSection* entry = EntryAt(m_descriptionCombo->currentIndex());
    if (!entry)
        return;
    GetArchive()->RemoveEntry(entry);
    FillDescriptionCombo();
    UpdateControls();
}

void CSettingsPage::DoDataExchange(ui::DataExchange& dx) {
    if (!m_descriptionCombo)
        return;
    // lineEdit() exists because CreateDescriptionRow makes the combo editable.
    dx.Text(m_descriptionCombo->lineEdit(), m_description, kDescriptionLimit);
    // Blanks around a Description name nothing: the book and its file ignore them.
    if (dx.saving())
        m_description = std::string(ini::trimBlanksAndTabs(m_description));
}

bool CSettingsPage::OnInitDialog() {
    ui::CPropertyPage::OnInitDialog();
    // With a book, m_description selects the entry. If SettingsToPage has not run yet, the empty
    // text finds none and the live settings are shown.
    FillDescriptionCombo();
    UpdateControls();
    return true;
}

bool CSettingsPage::OnApply() {
    CSettings* settings = GetSettings();
    // Without settings there is nothing to apply, which counts as success.
    if (!settings)
        return true;
    // Settings that the page refuses, as CSettingsPageOf does with another class, are neither
    // applied nor saved here.
    if (!PageToSettings(settings))
        return ui::CPropertyPage::OnApply();
    if (settings->Apply()) {
        m_section->Save();
        ui::CPropertyPage::OnApply();
        // Selects the entry that matches the Description just applied.
        FillDescriptionCombo();
        return true;
    }
    // The file keeps what is live after the failed apply.
    settings->Retrieve();
    m_section->Save();
    ui::CPropertyPage::OnApply();
    return false;
}

// Has to run before a sheet is built. Until then, settings whose class and bases have no page
// registered get null from CreatePage, and the sheet leaves them out.
void RegisterBaseSettingsPage() {
    SettingsPageRegistry::Register(QM_RUNTIME_CLASS(CSettings), [](CConfigSection* section) -> CSettingsPage* {
        return new CSettingsPage(CSettingsPage::kBaseTemplate, section);
    });
}
