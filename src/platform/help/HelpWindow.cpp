#include "platform/help/HelpWindow.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "platform/ini/AppProfile.h"
#include "platform/ui/Text.h"
#include "platform/ui/WinApp.h"

namespace help {

namespace {

namespace textid {
constexpr int Title = 65042;
constexpr int Back = 65043;
constexpr int Forward = 65044;
constexpr int Contents = 65045;
}  // namespace textid

constexpr QSize kDefaultSize(640, 560);
// A window the window manager keeps above its owner, with the buttons of any
// other window.
constexpr Qt::WindowFlags kOwnedWindow =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
    Qt::WindowCloseButtonHint;
constexpr char kSection[] = "HelpWindow";
constexpr char kPlacementKey[] = "Placement";

// Only a program keeps places; a window without one forgets.
ini::AppProfile* profile() {
    ui::CWinApp* app = ui::CWinApp::instance();
    return app ? &app->GetProfile() : nullptr;
}

QMargins frameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

}  // namespace

QRect fitWhole(const QRect& wanted, const QRect& available, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty())
        return wanted;
    QRect placed(wanted.topLeft(), wanted.size().boundedTo(room.size()));
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    return placed;
}

HelpWindow::HelpWindow(QString folder, QWidget* owner)
    : QWidget(owner, owner ? kOwnedWindow : Qt::Window), m_folder(QDir::cleanPath(folder) + QLatin1Char('/')),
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

HelpWindow::~HelpWindow() {
    if (!m_placed)
        return;
    if (ini::AppProfile* settings = profile()) {
        const QRect place = normalGeometry().isValid() ? normalGeometry() : geometry();
        settings->WriteProfileString(kSection, kPlacementKey,
                                     QStringLiteral("%1 %2 %3 %4")
                                         .arg(place.left())
                                         .arg(place.top())
                                         .arg(place.width())
                                         .arg(place.height())
                                         .toStdString());
    }
}

std::optional<QRect> HelpWindow::rememberedPlace() {
    ini::AppProfile* settings = profile();
    if (!settings)
        return std::nullopt;
    const QStringList fields = QString::fromStdString(settings->GetProfileString(kSection, kPlacementKey, ""))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = fields[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void HelpWindow::placeFirstTime() {
    m_placed = true;
    QWidget* owner = parentWidget();
    std::optional<QRect> wanted = rememberedPlace();
    QScreen* screen = wanted ? QGuiApplication::screenAt(wanted->center()) : nullptr;
    if (!screen)
        screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    if (!wanted) {
        QRect centred(QPoint(), size());
        centred.moveCenter(owner ? owner->geometry().center() : screen->availableGeometry().center());
        wanted = centred;
    }
    // Not yet shown, the window has no frame of its own: its owner's is the same.
    setGeometry(fitWhole(*wanted, screen->availableGeometry(), owner ? frameMargins(owner) : QMargins()));
}

void HelpWindow::showPage(const QUrl& url) {
    if (inFolder(url))
        m_browser->setSource(url);
    if (!m_placed)
        placeFirstTime();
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
