#pragma once
// Makes the connection, flow control and identification settings bring
// their own pages into the settings sheets.

void RegisterCommSettingsPages();
