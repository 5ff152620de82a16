#pragma once
// The base of every settings page. It edits the settings object of one
// section and carries its Description. Where the section has an address
// book, the Description combo lists the book's entries: picking one shows
// its values, "&Save" stores the page's values as an entry and "&Delete"
// removes the chosen one. The live settings change only when the page is
// applied.

#include <QString>
#include <string>

#include "platform/ui/PropertySheet.h"

class CConfigSection;
class CSectionArchive;
class CSettings;
class QComboBox;
class QPushButton;

class CSettingsPage : public ui::CPropertyPage {
    Q_OBJECT
public:
    // Template 5001 is the base page: the Description with the book's buttons.
    static constexpr int kBaseTemplate = 5001;
    static constexpr int kDescriptionLimit = 60;

    CSettingsPage(int templateId, CConfigSection* section);

    CConfigSection* GetSection() const { return m_section; }
    CSettings* GetSettings() const;
    const std::string& GetDescription() const { return m_description; }

    // Page fields from and to settings; overrides call the base first.
    virtual bool SettingsToPage(CSettings* settings);
    virtual bool PageToSettings(CSettings* settings);
    // Enables and disables dependent controls.
    virtual void UpdateControls() {}
    // The section has an address book and the page its three controls.
    virtual bool HasArchive() const;
    virtual void FillDescriptionCombo();

    bool OnInitDialog() override;
    bool OnApply() override;

    void OnNewEntry();
    void OnDeleteEntry();
    void OnDescriptionSelChange();

    QComboBox* GetDescriptionCombo() const { return m_descriptionCombo; }
    QPushButton* GetSaveButton() const { return m_saveButton; }
    QPushButton* GetDeleteButton() const { return m_deleteButton; }

protected:
    void DoDataExchange(ui::DataExchange& dx) override;
    // The Description combo (and with withBook the "&Save" and "&Delete"
    // buttons) in one row for the page's layout.
    QWidget* CreateDescriptionRow(bool withBook, const QString& label = QStringLiteral("&Description:"));

private:
    CSectionArchive* GetArchive() const;
    // The entry section a combo item carries, none for a plain item.
    CConfigSection* EntryAt(int index) const;
    void ShowSettings(CSettings* settings);

    CConfigSection* m_section;  // not owned
    std::string m_description;
    QComboBox* m_descriptionCombo = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
};

// A page for one settings class: the base's Description, then the class's own
// values through ToPage and FromPage. Other settings are refused.
template <class Settings>
class CSettingsPageOf : public CSettingsPage {
public:
    using CSettingsPage::CSettingsPage;

    bool SettingsToPage(CSettings* settings) override {
        const auto* own = dynamic_cast<const Settings*>(settings);
        return CSettingsPage::SettingsToPage(settings) && own && ToPage(*own);
    }
    bool PageToSettings(CSettings* settings) override {
        auto* own = dynamic_cast<Settings*>(settings);
        return CSettingsPage::PageToSettings(settings) && own && FromPage(*own);
    }

protected:
    virtual bool ToPage(const Settings& settings) = 0;
    virtual bool FromPage(Settings& settings) = 0;
};

// Registers the base page as the page of every settings class without one.
void RegisterBaseSettingsPage();
