/*
 * Builds the pages in the constructor: a section's settings object creates the page, which joins
 * the sheet and is then filled from those same settings.
 */
#include "config/pages/BasicPropertySheet.h"

#include "config/ConfigStorage.h"
#include "config/Settings.h"
#include "config/pages/SettingsPage.h"
#include "platform/ui/Text.h"

CBasicPropertySheet::CBasicPropertySheet(QWidget* parent, CConfigCollection* collection, int captionId)
    : ui::CPropertySheet(ui::text(captionId), parent), m_collection(collection) {
    // A null collection gives a sheet without pages.
    if (!collection)
        return;
    for (CConfigSection* section : collection->GetSections()) {
        CSettings* settings = section->GetSettings();
        CSettingsPage* page = settings ? settings->CreatePage(section) : nullptr;
        if (!page)
            continue;
        AddPage(page);
        page->SettingsToPage(settings);
    }
}

void CBasicPropertySheet::OnInitDialog() {
    if (QWidget* owner = parentWidget()) {
        // The size has to be settled first, since rect() supplies the centre used for the move.
        adjustSize();
        move(owner->window()->geometry().center() - rect().center());
    }
}
