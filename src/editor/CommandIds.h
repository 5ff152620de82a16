/*
 * Fixed numbers for the editor's download and upload commands; they have to stay distinct, or two
 * commands could no longer be told apart by their ids.
 */
#pragma once
// Commands of the Tamrel document and its editor.

namespace editor::cmd {

inline constexpr int Download = 39010;
inline constexpr int DownloadSelection = 39011;
inline constexpr int DownloadBlocks = 39012;
inline constexpr int DownloadDocument = 39013;
inline constexpr int DownloadLine = 39014;
inline constexpr int DownloadBlock = 39015;
inline constexpr int DownloadFromCursor = 39016;
inline constexpr int Upload = 39020;
inline constexpr int UploadBlocks = 39021;
inline constexpr int PredefinedUpload = 39022;
inline constexpr int UploadByCommand = 39023;

}  // namespace editor::cmd
