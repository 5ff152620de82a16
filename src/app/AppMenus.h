#pragma once
// The menus, toolbar and accelerators of the main window: menu resource 1
// (no document open) and the popups the document menus share with it.

#include <vector>

#include "platform/ui/Menu.h"

namespace ui {
class CMDIFrameWnd;
}

namespace appmenu {

// Menu resource 1: File, Connection, Record, View, Window, Help.
ui::MenuSpec MainMenu();
// A document window's menu: File and Edit for documents, then the popups of
// resource 1.
ui::MenuSpec DocumentMenu();
// Template 3: the document menu with the Trend/Watch commands in Edit.
ui::MenuSpec TrendWatchMenu();
// Template 2: the document menu with the Transfer popup after Connection.
ui::MenuSpec TamrelMenu();
ui::MenuItem TransferPopup();

ui::MenuItem ConnectionPopup();
ui::MenuItem RecordPopup();
ui::MenuItem ViewPopup();
// With document windows the arrangement commands come first and the windows
// are listed last.
ui::MenuItem WindowPopup(bool documentWindows);
ui::MenuItem HelpPopup();

// Toolbar resource 1: command ids in order, 0 for a separator.
const std::vector<int>& MainToolbar();

// The accelerators of every menu resource, as window shortcuts of the frame,
// and the platform's standard keys of the commands they leave without one.
void InstallAccelerators(ui::CMDIFrameWnd& frame);

}  // namespace appmenu
