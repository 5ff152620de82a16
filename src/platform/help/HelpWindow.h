#pragma once
// The program's help window: a page of the help folder in a text browser, with
// Back, Forward and Contents. Links lead to other pages of the folder; a link
// anywhere else is not followed, so help needs no web browser and never starts
// a program.

#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;

namespace help {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The folder's pages, ending with '/'; its index.html is the contents.
    explicit HelpWindow(QString folder);

    // Shows the page (a local URL of the folder, with an optional anchor) and
    // brings the window to the front.
    void showPage(const QUrl& url);
    QUrl currentPage() const;

    QTextBrowser* browser() const { return m_browser; }
    QAction* backAction() const { return m_back; }
    QAction* forwardAction() const { return m_forward; }
    QAction* contentsAction() const { return m_contents; }

private:
    void follow(const QUrl& link);
    bool inFolder(const QUrl& url) const;

    QString m_folder;
    QTextBrowser* m_browser;
    QAction* m_back;
    QAction* m_forward;
    QAction* m_contents;
};

}  // namespace help
