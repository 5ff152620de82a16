#pragma once
// A tabbed dialog of property pages with OK and Cancel (no Apply button).
// A page is initialised when it is first shown; leaving it (another tab or
// OK) reads its controls back and may refuse. OK applies every page that was
// shown, in page order; a page that refuses keeps the sheet open.

#include <QDialog>
#include <QWidget>
#include <vector>

#include "platform/ui/DataExchange.h"

class QTabWidget;

namespace ui {

class CPropertySheet;

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(const QString& title = QString());

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // Fills the controls from the values (save false) or reads them back
    // and validates (save true); false when a value was refused.
    bool UpdateData(bool save);

    // The first time the page is shown; the base fills the controls.
    virtual bool OnInitDialog();
    // Each time the page becomes the current one.
    virtual bool OnSetActive() { return true; }
    // Before the page stops being the current one; false keeps it current.
    virtual bool OnKillActive() { return UpdateData(true); }
    // When the sheet ends with OK; false keeps the sheet open.
    virtual bool OnApply() { return true; }

protected:
    virtual void DoDataExchange(DataExchange&) {}

private:
    friend class CPropertySheet;
    QString m_title;
    // Set once the page has been shown in its sheet.
    bool m_initialized = false;
};

class CPropertySheet : public QDialog {
    Q_OBJECT
public:
    CPropertySheet(const QString& caption, QWidget* parent);

    // The sheet owns its pages.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.at(size_t(index)); }
    CPropertyPage* GetActivePage() const;
    // False when the current page refuses to be left.
    bool SetActivePage(int index);

    // OK: the current page is read back, then every shown page applies.
    void accept() override;

protected:
    // Runs once, before the sheet is first shown; the first page is active then.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

private:
    void Activate(int index);
    void OnTabChanged(int index);

    QTabWidget* m_tabs;
    std::vector<CPropertyPage*> m_pages;
    int m_current = -1;
    bool m_started = false;
};

}  // namespace ui
