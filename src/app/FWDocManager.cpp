#include "app/FWDocManager.h"

#include <sys/stat.h>

#include "app/FWMultiDocTemplate.h"
#include "platform/ini/AppProfile.h"
#include "platform/os/Directories.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextIds.h"
#include "platform/ui/WinApp.h"

QM_IMPLEMENT_CLASS(CFWDocManager, ui::CDocManager, true, 0)

namespace {

constexpr std::string_view kSection = "DocManager";

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ini::AppProfile& profile() {
    ui::CWinApp* app = ui::CWinApp::instance();
    return app ? app->GetProfile() : ini::AppProfile::instance();
}

}  // namespace

void CFWDocManager::AppendFilter(const std::string& name, const std::string& extension, FileFilterList& filters) {
    FileFilterList::Entry entry{name, {}};
    std::string patterns = "*" + extension;
    size_t start = 0;
    for (size_t end; (end = patterns.find(';', start)) != std::string::npos; start = end + 1)
        entry.patterns.push_back(patterns.substr(start, end - start));
    entry.patterns.push_back(patterns.substr(start));
    filters.entries.push_back(std::move(entry));
}

void CFWDocManager::AppendTemplateFilters(ui::CDocTemplate* tmpl, FileFilterList& filters, bool wantDefault) {
    std::string name = tmpl->GetDocString(ui::CDocTemplate::filterName);
    std::string extension = tmpl->GetDocString(ui::CDocTemplate::filterExt);
    if (name.empty() || extension.empty())
        return;
    if (wantDefault) {
        filters.defaultExtension = extension.substr(1);
        filters.preselected = int(filters.entries.size());
    }
    AppendFilter(name, extension, filters);
    if (auto* fw = dynamic_cast<CFWMultiDocTemplate*>(tmpl))
        for (const auto& [pairName, pairExtension] : fw->GetExtraExtensions())
            AppendFilter(pairName, pairExtension, filters);
}

bool CFWDocManager::DoPromptFileName(std::string& fileName, int titleId, int, bool openDialog,
                                     ui::CDocTemplate* tmpl) {
    FileFilterList filters;
    if (tmpl) {
        AppendTemplateFilters(tmpl, filters, true);
    } else {
        bool first = true;
        for (ui::CDocTemplate* each : GetTemplates()) {
            AppendTemplateFilters(each, filters, first);
            first = false;
        }
    }
    AppendFilter(strings::get(ui::textid::AllFilesFilter), std::string(), filters);

    ui::FileDialogRequest request;
    request.save = !openDialog;
    request.title = ui::text(titleId);
    for (const FileFilterList::Entry& entry : filters.entries)
        request.filters << ui::fileDialogFilter(ui::toQString(entry.name), entry.patterns);
    request.defaultSuffix = ui::toQString(filters.defaultExtension);
    int remembered = profile().GetProfileInt(kSection, "Filter", filters.preselected + 1);
    request.selectedFilter =
        remembered >= 1 && remembered <= int(filters.entries.size()) ? remembered - 1 : filters.preselected;
    if (fileName.empty()) {
        std::string directory = os::withTrailingSlash(profile().GetProfileString(kSection, "Directory", std::string()));
        if (!directory.empty() && isDirectory(directory))
            request.directory = ui::pathToQString(directory);
    } else {
        request.fileName = ui::pathToQString(fileName);
    }

    ui::FileDialogResult result = ui::runFileDialog(request);
    if (!result.accepted)
        return false;
    profile().WriteProfileInt(kSection, "Filter", result.filterIndex + 1);
    size_t slash = result.path.find_last_of('/');
    profile().WriteProfileString(kSection, "Directory",
                                 slash == std::string::npos ? std::string() : result.path.substr(0, slash + 1));
    fileName = result.path;
    return true;
}
