/*
 * Fixes one number for each standard command, which command targets use as the key in their maps;
 * CDocument, for one, registers FileSave, FileSaveAs and FileClose this way. The numbers must stay
 * distinct, since two commands with the same number would share one map entry and the later
 * registration would replace the earlier.
 */
#pragma once
// Command ids of the framework's standard commands.

namespace ui::cmd {

inline constexpr int FileNew = 57600;
inline constexpr int FileOpen = 57601;
inline constexpr int FileClose = 57602;
inline constexpr int FileSave = 57603;
inline constexpr int FileSaveAs = 57604;
inline constexpr int FilePageSetup = 57605;
inline constexpr int FilePrintSetup = 57606;
inline constexpr int FilePrint = 57607;
inline constexpr int FilePrintDirect = 57608;
inline constexpr int FilePrintPreview = 57609;
// A block of ids with both ends included: 57631 - 57616 + 1 = 16 entries. EditClear takes 57632,
// so the block cannot grow upward without a clash.
inline constexpr int FileMruFirst = 57616;
inline constexpr int FileMruLast = 57631;
inline constexpr int EditClear = 57632;
inline constexpr int EditCopy = 57634;
inline constexpr int EditCut = 57635;
inline constexpr int EditFind = 57636;
inline constexpr int EditPaste = 57637;
inline constexpr int EditRepeat = 57640;
inline constexpr int EditReplace = 57641;
inline constexpr int EditSelectAll = 57642;
inline constexpr int EditUndo = 57643;
inline constexpr int EditRedo = 57644;
inline constexpr int WindowNew = 57648;
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTileHorizontal = 57651;
inline constexpr int AppAbout = 57664;
inline constexpr int AppExit = 57665;
inline constexpr int HelpIndex = 57666;
inline constexpr int HelpFinder = 57667;
inline constexpr int HelpUsing = 57668;
inline constexpr int ContextHelp = 57669;
inline constexpr int Help = 57670;
inline constexpr int DefaultHelp = 57671;
inline constexpr int NextPane = 57680;
inline constexpr int PreviousPane = 57681;
inline constexpr int IndicatorCaps = 59137;
inline constexpr int IndicatorOverwrite = 59140;
inline constexpr int ViewToolbar = 59392;
inline constexpr int ViewStatusBar = 59393;

}  // namespace ui::cmd
