#pragma once
// The program's help: HTML pages in the folder "help/" of the program
// directory, with two index files beside them:
//   keywords.txt  lines "keyword<TAB>page.html[#anchor]"
//   contexts.txt  lines "0x507CF<TAB>page.html"
// Keyword text is data: it is only compared with the index and never becomes
// part of a path, a URL or a command line.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace help {

struct Keyword {
    QString keyword;
    QString page;  // file name in the help folder, with an optional #anchor
};

class HelpIndex {
public:
    // Reads the index files of the folder (ending with '/'); a missing folder
    // leaves the index uninstalled.
    explicit HelpIndex(std::string folder);

    const std::string& folder() const { return m_folder; }
    bool installed() const { return m_installed; }
    const std::vector<Keyword>& keywords() const { return m_keywords; }
    // The keywords that begin with the text, ASCII case folded.
    std::vector<Keyword> matching(const QString& text) const;
    // The page of a context id, empty when unknown.
    QString contextPage(uint32_t contextId) const;
    // The local URL of a page of the folder.
    QString pageUrl(const QString& page) const;

private:
    std::string m_folder;
    bool m_installed = false;
    std::vector<Keyword> m_keywords;
    std::vector<std::pair<uint32_t, QString>> m_contexts;
};

// The program directory's help folder.
HelpIndex& programHelp();

// A partial keyword of at most 127 bytes: empty -> the keyword list; one
// keyword beginning with it -> its page; several -> a chooser of them; none ->
// the chooser with the whole list and the text preset.
void partialKey(const std::string& cp1252Text, QWidget* parent = nullptr);
// 0x50000 + control id; an unknown id shows the contents.
void context(uint32_t contextId);
void contents();
void index(QWidget* parent = nullptr);
void usingHelp();
// Shift+F1: the next click names a widget, whose context id is looked up.
void enterContextMode();

// The context id a widget (or its nearest parent that has one) carries.
void setContextId(QWidget* widget, uint32_t contextId);
uint32_t contextIdOf(const QWidget* widget);

// The program's own help window: one page at a time with Back, Forward and
// Contents; links go to other pages of the help folder and nowhere else.
class HelpWindow;
// The help window once a page has been shown in it, else none.
HelpWindow* helpWindow();
// Closes the help window, as the program's end does.
void closeHelpWindow();

// Replace the help window and the chooser (tests). The opener gets the page URL;
// the chooser gets the keywords and the preset text and answers the chosen
// index or -1.
using PageOpener = std::function<void(const QString& url)>;
using KeywordChooser = std::function<int(const std::vector<Keyword>& keywords, const QString& preset)>;
PageOpener setPageOpener(PageOpener opener);
KeywordChooser setKeywordChooser(KeywordChooser chooser);

}  // namespace help
