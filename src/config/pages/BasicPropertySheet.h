#pragma once
// The settings sheet: one page per section of a collection, each made by
// its settings object and filled from it. Sections without settings or
// without a page are left out. OK applies every page that was shown.

#include "platform/ui/PropertySheet.h"

class CConfigCollection;

class CBasicPropertySheet : public ui::CPropertySheet {
    Q_OBJECT
public:
    CBasicPropertySheet(QWidget* parent, CConfigCollection* collection, int captionId);

    CConfigCollection* GetCollection() const { return m_collection; }

protected:
    // Centres the sheet over its parent.
    void OnInitDialog() override;

private:
    CConfigCollection* m_collection;  // not owned
};
