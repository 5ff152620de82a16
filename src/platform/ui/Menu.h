#pragma once
// A menu bar described as data: popups of commands, separators, submenus and
// the places of the recent-file list and of the list of document windows. The main frame builds it over its one
// action per command id; a template's menu replaces the default one while a
// window of that template is active.

#include <string>
#include <vector>

namespace ui {

struct MenuItem {
    enum class Kind { Command, Separator, Popup, RecentFiles, WindowList };
    Kind kind = Kind::Command;
    int id = 0;
    std::string text;  // cp1252, '&' marks the mnemonic, "\t" the shortcut text
    std::vector<MenuItem> children;

    static MenuItem command(int id, std::string text) { return {Kind::Command, id, std::move(text), {}}; }
    static MenuItem separator() { return {Kind::Separator, 0, {}, {}}; }
    static MenuItem popup(std::string text, std::vector<MenuItem> children) {
        return {Kind::Popup, 0, std::move(text), std::move(children)};
    }
    static MenuItem recentFiles() { return {Kind::RecentFiles, 0, {}, {}}; }
    static MenuItem windowList() { return {Kind::WindowList, 0, {}, {}}; }
};

// The popups of one menu bar.
using MenuSpec = std::vector<MenuItem>;

}  // namespace ui
