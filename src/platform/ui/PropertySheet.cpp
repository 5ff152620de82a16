/*
 * Runs a tabbed dialog whose pages can refuse to be left or applied. Tab clicks and programmatic
 * changes both end in SetActivePage, which asks the old page and then activates the new one. Until
 * the sheet is first shown, m_started is false and a page change only records the index; showEvent
 * then runs the page hooks. Signals of the tab widget are blocked wherever the code moves the tab
 * itself, so OnTabChanged answers only outside changes.
 */
#include "platform/ui/PropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui {

CPropertyPage::CPropertyPage(const QString& title) : m_title(title) {}

bool CPropertyPage::UpdateData(bool save) {
    DataExchange dx(save ? DataExchange::Direction::Save : DataExchange::Direction::Load);
    DoDataExchange(dx);
    return !dx.failed();
}

bool CPropertyPage::OnInitDialog() {
    UpdateData(false);
    return true;
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent) : QDialog(parent), m_tabs(new QTabWidget(this)) {
    setWindowTitle(caption);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnTabChanged);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
    // Adding the first tab makes it current and would emit currentChanged. m_current stays -1
    // until a page is activated.
    QSignalBlocker quiet(m_tabs);
    m_tabs->addTab(page, page->title());
    m_tabs->setCurrentIndex(m_current < 0 ? 0 : m_current);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return m_current < 0 ? nullptr : m_pages[size_t(m_current)];
}

bool CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return false;
    if (index == m_current)
        return true;
    if (CPropertyPage* old = GetActivePage(); old && m_started && !old->OnKillActive())
        return false;
    QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(index);
    Activate(index);
    return true;
}

void CPropertySheet::Activate(int index) {
    m_current = index;
    if (!m_started)
        return;
    CPropertyPage* page = m_pages[size_t(index)];
    if (!page->m_initialized) {
        // Set before the call, so that activating the page again from within OnInitDialog does not
        // initialise it twice.
        page->m_initialized = true;
        page->OnInitDialog();
    }
    page->OnSetActive();
}

void CPropertySheet::OnTabChanged(int index) {
    int previous = m_current;
    // The tab widget has already switched, so it is put back first and the old page stays visible
    // while it validates. Clicking tab 2 on page 0 returns to 0, then moves to 2 only if page 0
    // agrees.
    QSignalBlocker quiet(m_tabs);
    m_tabs->setCurrentIndex(previous);
    SetActivePage(index);
}

void CPropertySheet::showEvent(QShowEvent* event) {
    if (!m_started) {
        m_started = true;
        if (!m_pages.empty())
            Activate(m_current < 0 ? 0 : m_current);
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CPropertySheet::accept() {
    if (CPropertyPage* current = GetActivePage(); current && !current->OnKillActive())
        return;
    // Pages never shown are skipped, as their controls were never filled. Pages ahead of a
    // refusing one have already applied.
    for (CPropertyPage* page : m_pages)
        if (page->m_initialized && !page->OnApply())
            return;
    QDialog::accept();
}

}  // namespace ui
