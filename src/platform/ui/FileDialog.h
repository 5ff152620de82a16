#pragma once
// Open and save dialogs: a non-native QFileDialog whose filters keep the
// program's display names and match extensions in any letter case. Tests
// install a handler in place of the dialog.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace ui {

struct FileDialogRequest {
    bool save = false;
    QString title;
    QStringList filters;     // as made by fileDialogFilter
    int selectedFilter = 0;  // index into filters
    QString directory;       // empty: the platform's default
    QString fileName;        // proposed name
    QString defaultSuffix;   // appended by a save when the name has none
    bool confirmOverwrite = true;  // a save asks before it names an existing file
};

struct FileDialogResult {
    bool accepted = false;
    std::string path;     // file-system bytes
    int filterIndex = 0;  // index into the request's filters
};

// "<display name> (<patterns>)", each pattern case-folded with brackets, so
// "*.TML" becomes "*.[tT][mM][lL]"; the dialog hides the patterns and shows
// the display name. Patterns are "*.EXT" or "*".
QString fileDialogFilter(const QString& displayName, const std::vector<std::string>& patterns);

// The filters of a text of pairs "display name|patterns|...||", the patterns
// of a pair separated by ';'.
QStringList fileDialogFilters(std::string_view pairs);

FileDialogResult runFileDialog(const FileDialogRequest& request, QWidget* parent = nullptr);

using FileDialogHandler = std::function<FileDialogResult(const FileDialogRequest&)>;
// Replaces the dialog (tests); returns the previous handler.
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

}  // namespace ui
