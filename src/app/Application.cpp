#include "app/Application.h"

#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <clocale>
#include <map>
#include <memory>
#include <mutex>

#include "app/QuillmarApp.h"
#include "platform/intl/ShortDate.h"
#include "platform/os/Log.h"
#include "platform/ui/Text.h"

namespace {

// One Qt logging category per category of the Qt-free libraries' log,
// "quillmar.<category>"; the category keeps a pointer to its name.
struct LogCategory {
    explicit LogCategory(std::string_view folder) : name("quillmar." + std::string(folder)), category(name.c_str()) {}
    std::string name;
    QLoggingCategory category;
};

const QLoggingCategory& logCategory(std::string_view folder) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<LogCategory>, std::less<>> categories;
    std::lock_guard lock(mutex);
    auto it = categories.find(folder);
    if (it == categories.end())
        it = categories.emplace(std::string(folder), std::make_unique<LogCategory>(folder)).first;
    return it->second->category;
}

void routeLogging() {
    os::setLogSink([](os::LogLevel level, std::string_view folder, std::string_view text) {
        const QLoggingCategory& target = logCategory(folder);
        const QString message = QString::fromUtf8(text.data(), qsizetype(text.size()));
        switch (level) {
        case os::LogLevel::Debug: qCDebug(target).noquote() << message; break;
        case os::LogLevel::Info: qCInfo(target).noquote() << message; break;
        case os::LogLevel::Warning: qCWarning(target).noquote() << message; break;
        }
    });
}

// The regional short date of the system, for Trend/Watch's date labels.
void shareSystemShortDate() {
    intl::setSystemShortDate([] { return ui::fromQString(QLocale::system().dateFormat(QLocale::ShortFormat)); });
}

}  // namespace

int runQuillmar(int argc, char** argv, std::vector<std::string> files, shell::InstanceListener* listener) {
    QApplication qtApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The main window's close handling ends the run, not the last window that closes.
    QApplication::setQuitOnLastWindowClosed(false);
    routeLogging();
    shareSystemShortDate();
    int status = 0;
    {
        CQuillmarApp app(std::move(files), listener);
        status = app.Run();
    }
    intl::setSystemShortDate({});
    os::setLogSink({});
    return status;
}
