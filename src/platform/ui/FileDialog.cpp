#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>

#include "platform/ui/Text.h"

namespace ui {

namespace {

FileDialogHandler& handler() {
    static FileDialogHandler instance;
    return instance;
}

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

FileDialogResult runFileDialog(const FileDialogRequest& request, QWidget* parent) {
    if (handler())
        return handler()(request);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), request.title, request.directory);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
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
    result.filterIndex = int(request.filters.indexOf(dialog.selectedNameFilter()));
    if (result.filterIndex < 0)
        result.filterIndex = 0;
    return result;
}

FileDialogHandler setFileDialogHandler(FileDialogHandler next) {
    FileDialogHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

}  // namespace ui
