#include "platform/help/Help.h"
#include "platform/help/HelpWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <fstream>
#include <memory>

#include "platform/os/Directories.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/WinApp.h"

namespace help {

namespace {

namespace textid {
constexpr int NotInstalled = 65040;
constexpr int ChooserTitle = 65041;
}  // namespace textid

constexpr size_t kKeywordLimit = 127;
constexpr uint32_t kContentsContext = 0;
const char* const kContextProperty = "quillmarHelpContext";
const QString kContentsPage = QStringLiteral("index.html");
const QString kUsingHelpPage = QStringLiteral("using.html");

const char* const kFolderProperty = "quillmarHelpFolder";

QPointer<HelpWindow>& window() {
    static QPointer<HelpWindow> instance;
    return instance;
}

PageOpener& opener() {
    static PageOpener instance;
    return instance;
}

KeywordChooser& chooser() {
    static KeywordChooser instance;
    return instance;
}

// Pairs of the lines "first<TAB>second" of a file of the help folder.
std::vector<std::pair<QString, QString>> readPairs(const std::string& path) {
    std::vector<std::pair<QString, QString>> pairs;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 == line.size())
            continue;
        pairs.emplace_back(QString::fromUtf8(line.data(), qsizetype(tab)),
                           QString::fromUtf8(line.data() + tab + 1, qsizetype(line.size() - tab - 1)));
    }
    return pairs;
}

bool beginsWithNoCase(const QString& text, const QString& prefix) {
    if (prefix.size() > text.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        QChar a = text[i], b = prefix[i];
        if (a.unicode() < 128 && b.unicode() < 128 ? a.toLower() != b.toLower() : a != b)
            return false;
    }
    return true;
}

void openPage(const QString& page) {
    HelpIndex& help = programHelp();
    if (!help.installed()) {
        ui::messageBox(ui::format(textid::NotInstalled, ui::Path{os::programDirectory() + "help/"}), ui::Buttons::Ok,
                       ui::Icon::Exclamation);
        return;
    }
    QString url = help.pageUrl(page);
    if (opener()) {
        opener()(url);
        return;
    }
    // One window for the folder the pages come from.
    if (window() && window()->property(kFolderProperty).toString() != ui::pathToQString(help.folder()))
        closeHelpWindow();
    if (!window()) {
        ui::CWinApp* app = ui::CWinApp::instance();
        window() = new HelpWindow(ui::pathToQString(help.folder()), app ? app->GetMainWnd() : nullptr);
        window()->setProperty(kFolderProperty, ui::pathToQString(help.folder()));
    }
    window()->showPage(QUrl(url));
}

int runChooser(const std::vector<Keyword>& keywords, const QString& preset, QWidget* parent) {
    if (chooser())
        return chooser()(keywords, preset);
    QDialog dialog(parent ? parent : QApplication::activeWindow());
    dialog.setWindowTitle(ui::text(textid::ChooserTitle));
    auto* filter = new QLineEdit(preset);
    auto* list = new QListWidget;
    for (const Keyword& k : keywords)
        list->addItem(k.keyword);
    auto select = [list, filter] {
        for (int i = 0; i < list->count(); ++i)
            if (beginsWithNoCase(list->item(i)->text(), filter->text())) {
                list->setCurrentRow(i);
                return;
            }
    };
    QObject::connect(filter, &QLineEdit::textChanged, list, select);
    select();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(filter);
    layout->addWidget(list);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

void choose(const std::vector<Keyword>& keywords, const QString& preset, QWidget* parent) {
    int chosen = runChooser(keywords, preset, parent);
    if (chosen >= 0 && size_t(chosen) < keywords.size())
        openPage(keywords[size_t(chosen)].page);
}

// Catches the click of context-help mode and shows the context of the widget
// clicked. It is installed while the mode lasts, however the mode ends
// (Escape leaves it without a click).
class ContextModeFilter : public QObject {
public:
    using QObject::QObject;

    static void install() {
        static QPointer<ContextModeFilter> filter;
        if (!filter)
            filter = new ContextModeFilter(qApp);
        qApp->installEventFilter(filter);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LeaveWhatsThisMode) {
            qApp->removeEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::WhatsThis)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        qApp->removeEventFilter(this);
        QWhatsThis::leaveWhatsThisMode();
        context(contextIdOf(widget));
        return true;
    }
};

}  // namespace

HelpIndex::HelpIndex(std::string folder) : m_folder(std::move(folder)) {
    std::ifstream probe(m_folder + kContentsPage.toStdString());
    m_installed = bool(probe);
    if (!m_installed)
        return;
    for (auto& [keyword, page] : readPairs(m_folder + "keywords.txt"))
        m_keywords.push_back({keyword, page});
    for (auto& [id, page] : readPairs(m_folder + "contexts.txt")) {
        bool ok = false;
        uint32_t value = id.toUInt(&ok, 0);
        if (ok)
            m_contexts.emplace_back(value, page);
    }
}

std::vector<Keyword> HelpIndex::matching(const QString& text) const {
    std::vector<Keyword> found;
    for (const Keyword& k : m_keywords)
        if (beginsWithNoCase(k.keyword, text))
            found.push_back(k);
    return found;
}

QString HelpIndex::contextPage(uint32_t contextId) const {
    for (const auto& [id, page] : m_contexts)
        if (id == contextId)
            return page;
    return QString();
}

QString HelpIndex::pageUrl(const QString& page) const {
    QString file = page.section(QLatin1Char('#'), 0, 0);
    QString anchor = page.section(QLatin1Char('#'), 1);
    // Index entries name files of the folder only.
    if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.startsWith(QLatin1Char('.')))
        file = kContentsPage;
    QUrl url = QUrl::fromLocalFile(ui::pathToQString(m_folder) + file);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url.toString();
}

HelpIndex& programHelp() {
    // Read again when the program directory changes (tests name their own).
    static std::unique_ptr<HelpIndex> instance;
    std::string folder = os::programDirectory() + "help/";
    if (!instance || instance->folder() != folder)
        instance = std::make_unique<HelpIndex>(folder);
    return *instance;
}

void partialKey(const std::string& cp1252Text, QWidget* parent) {
    QString text = ui::toQString(std::string_view(cp1252Text).substr(0, kKeywordLimit));
    HelpIndex& help = programHelp();
    if (!help.installed())
        return openPage(kContentsPage);
    if (text.isEmpty())
        return choose(help.keywords(), QString(), parent);
    std::vector<Keyword> found = help.matching(text);
    if (found.size() == 1)
        return openPage(found.front().page);
    if (found.empty())
        return choose(help.keywords(), text, parent);
    choose(found, text, parent);
}

void context(uint32_t contextId) {
    QString page = contextId == kContentsContext ? QString() : programHelp().contextPage(contextId);
    openPage(page.isEmpty() ? kContentsPage : page);
}

void contents() { openPage(kContentsPage); }

void index(QWidget* parent) { partialKey(std::string(), parent); }

void usingHelp() { openPage(kUsingHelpPage); }

void enterContextMode() {
    QWhatsThis::enterWhatsThisMode();
    ContextModeFilter::install();
}

void setContextId(QWidget* widget, uint32_t contextId) { widget->setProperty(kContextProperty, contextId); }

uint32_t contextIdOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        QVariant value = widget->property(kContextProperty);
        if (value.isValid())
            return value.toUInt();
    }
    return kContentsContext;
}

HelpWindow* helpWindow() { return window(); }

void closeHelpWindow() {
    if (window())
        delete window();
}

PageOpener setPageOpener(PageOpener next) {
    PageOpener previous = std::move(opener());
    opener() = std::move(next);
    return previous;
}

KeywordChooser setKeywordChooser(KeywordChooser next) {
    KeywordChooser previous = std::move(chooser());
    chooser() = std::move(next);
    return previous;
}

}  // namespace help
