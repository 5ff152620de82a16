#pragma once
// The docking state of a window's bars in the profile: section
// "<name>-Summary", key "State", the hex of QMainWindow::saveState().

#include <string>

class QMainWindow;

namespace ini {
class AppProfile;
}

namespace ui {

bool SaveBarState(const QMainWindow& window, ini::AppProfile& profile, const std::string& name);
// False when the profile holds no usable state; the bars then stay as they are.
bool LoadBarState(QMainWindow& window, const ini::AppProfile& profile, const std::string& name);

}  // namespace ui
