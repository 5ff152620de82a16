#pragma once
// Ids of the texts the framework shows itself.

namespace ui::textid {

// The program's title, the caption of the main window and of every message box.
inline constexpr int AppTitle = 57344;
// The framework's own texts (texts/ui.inc).
inline constexpr int FailedToOpen = 65000;
inline constexpr int FailedToSave = 65001;
inline constexpr int SaveChanges = 65002;
inline constexpr int AllFilesFilter = 65003;
inline constexpr int OpenTitle = 65004;
inline constexpr int SaveAsTitle = 65005;
inline constexpr int IntegerRange = 65006;
inline constexpr int TextTooLong = 65007;
inline constexpr int NotAnInteger = 65008;
inline constexpr int RecentFileEmpty = 65009;
inline constexpr int RefusedCharacters = 65010;

}  // namespace ui::textid
