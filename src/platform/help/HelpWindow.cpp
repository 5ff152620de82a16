#include "platform/help/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/ui/Text.h"

namespace help {

namespace {

namespace textid {
constexpr int Title = 65042;
constexpr int Back = 65043;
constexpr int Forward = 65044;
constexpr int Contents = 65045;
}  // namespace textid

constexpr QSize kDefaultSize(640, 560);

}  // namespace

HelpWindow::HelpWindow(QString folder)
    : QWidget(nullptr, Qt::Window), m_folder(QDir::cleanPath(folder) + QLatin1Char('/')),
      m_browser(new QTextBrowser(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui::text(textid::Title));
    auto* bar = new QToolBar(this);
    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), ui::text(textid::Back));
    m_forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), ui::text(textid::Forward));
    m_contents = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), ui::text(textid::Contents));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    // Links are followed here, after the check that they stay in the folder.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_contents, &QAction::triggered, this,
            [this] { showPage(QUrl::fromLocalFile(m_folder + QStringLiteral("index.html"))); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        QString page = m_browser->documentTitle();
        setWindowTitle(page.isEmpty() ? ui::text(textid::Title) : page);
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_browser);
    resize(kDefaultSize);
}

void HelpWindow::showPage(const QUrl& url) {
    if (inFolder(url))
        m_browser->setSource(url);
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const { return m_browser->source(); }

void HelpWindow::follow(const QUrl& link) {
    QUrl target = m_browser->source().resolved(link);
    if (inFolder(target))
        m_browser->setSource(target);
}

bool HelpWindow::inFolder(const QUrl& url) const {
    if (!url.isLocalFile())
        return false;
    const QString file = QDir::cleanPath(url.toLocalFile());
    return file.startsWith(m_folder) && !file.mid(m_folder.size()).contains(QLatin1Char('/'));
}

}  // namespace help
