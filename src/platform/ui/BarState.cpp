#include "platform/ui/BarState.h"

#include <QByteArray>
#include <QMainWindow>

#include "platform/ini/AppProfile.h"

namespace ui {

namespace {
constexpr const char* kStateKey = "State";
std::string summarySection(const std::string& name) { return name + "-Summary"; }
}  // namespace

bool SaveBarState(const QMainWindow& window, ini::AppProfile& profile, const std::string& name) {
    QByteArray state = window.saveState();
    return profile.WriteProfileBinary(summarySection(name), kStateKey,
                                      std::vector<uint8_t>(state.begin(), state.end()));
}

bool LoadBarState(QMainWindow& window, const ini::AppProfile& profile, const std::string& name) {
    std::vector<uint8_t> bytes = profile.GetProfileBinary(summarySection(name), kStateKey, {});
    if (bytes.empty())
        return false;
    return window.restoreState(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}

}  // namespace ui
