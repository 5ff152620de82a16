#pragma once
// The program's help window: a page of the help folder in a text browser, with
// Back, Forward and Contents. Links lead to other pages of the folder; a link
// anywhere else is not followed, so help needs no web browser and never starts
// a program.

#include <QMargins>
#include <QRect>
#include <QUrl>
#include <QWidget>
#include <optional>

class QAction;
class QTextBrowser;

namespace help {

// The place of a window of its frame margins that lies whole in the available
// area: the wanted place moved in, and made smaller only where it cannot fit.
QRect fitWhole(const QRect& wanted, const QRect& available, const QMargins& frame);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The folder's pages, ending with '/'; its index.html is the contents. A
    // window with an owner stays in front of it.
    explicit HelpWindow(QString folder, QWidget* owner = nullptr);
    // Remembers its place for the next window.
    ~HelpWindow() override;

    // Shows the page (a local URL of the folder, with an optional anchor) and
    // brings the window to the front with the keyboard. The first time it
    // opens at the place it had last, else centred on its owner, whole on
    // that screen.
    void showPage(const QUrl& url);
    QUrl currentPage() const;

    QTextBrowser* browser() const { return m_browser; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* contentsAction() const { return m_contents; }

    // The place kept in the program's profile, if any.
    static std::optional<QRect> rememberedPlace();

private:
    void follow(const QUrl& link);
    bool inFolder(const QUrl& url) const;
    void placeFirstTime();

    QString m_folder;
    bool m_placed = false;
    QTextBrowser* m_browser;
    QAction* m_back;
    QAction* m_forward;
    QAction* m_contents;
};

}  // namespace help
