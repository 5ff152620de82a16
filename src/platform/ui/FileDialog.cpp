/*
 * Turns filter texts into name filters for a Qt file dialog and runs that dialog for one request.
 * A text of pairs goes through fileDialogFilters, which splits it and builds its filters with
 * fileDialogFilter; a request then carries them to runFileDialog, which hands back the path and
 * the index of the filter in use. A handler held in one process-wide slot, when set, answers the
 * request instead and no dialog is made.
 */
#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <algorithm>

#include "platform/ui/Text.h"

namespace ui {

namespace {

FileDialogHandler& handler() {
    static FileDialogHandler instance;
    return instance;
}

// Characters without two letter cases pass unchanged, so "*.mp3" becomes "*.[mM][pP]3".
QString caseFolded(const std::string& pattern) {
    QString out;
    for (QChar c : toQString(pattern)) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

}  // namespace

QString fileDialogFilter(const QString& displayName, const std::vector<std::string>& patterns) {
    QStringList folded;
    for (const std::string& pattern : patterns)
        folded << caseFolded(pattern);
    return displayName + QStringLiteral(" (") + folded.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList fileDialogFilters(std::string_view pairs) {
    std::vector<std::string> fields;
    // The <= lets a text that ends in a bar yield a last empty field: "A|*.a||" splits into "A",
    // "*.a", "" and "".
    for (size_t start = 0; start <= pairs.size();) {
        size_t bar = std::min(pairs.find('|', start), pairs.size());
        fields.emplace_back(pairs.substr(start, bar - start));
        start = bar + 1;
    }
    QStringList filters;
    // An empty display name ends the list, and a last name without a pattern field is dropped.
    for (size_t i = 0; i + 1 < fields.size() && !fields[i].empty(); i += 2) {
        std::vector<std::string> patterns;
        std::string_view list = fields[i + 1];
        for (size_t start = 0; start <= list.size();) {
            size_t semicolon = std::min(list.find(';', start), list.size());
            std::string_view pattern = list.substr(start, semicolon - start);
            // "*.*" names every file, as it does on the system the texts come from.
            if (!pattern.empty())
                patterns.emplace_back(pattern == "*.*" ? "*" : pattern);
            start = semicolon + 1;
        }
        filters << fileDialogFilter(toQString(fields[i]), patterns);
    }
    return filters;
}

FileDialogResult runFileDialog(const FileDialogRequest& request, QWidget* parent) {
    if (handler())
        return handler()(request);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), request.title, request.directory);
    QFileDialog::Options options = QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails;
    if (!request.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    dialog.setOptions(options);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    // An index out of range leaves the dialog on the filter it picks itself.
    if (request.selectedFilter >= 0 && request.selectedFilter < request.filters.size())
        dialog.selectNameFilter(request.filters[request.selectedFilter]);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.path = pathFromQString(dialog.selectedFiles().front());
    // The index is found by text, so of two equal filters the first is reported; a filter not in
    // the request counts as 0.
    result.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter()));
    if (result.filterIndex < 0)
        result.filterIndex = 0;
    return result;
}

// Passing the returned handler back restores the earlier state; an empty one brings the real
// dialog back.
FileDialogHandler setFileDialogHandler(FileDialogHandler next) {
    FileDialogHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace ui
