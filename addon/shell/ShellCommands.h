#pragma once
// Commands the shell carries out itself.

// 1342: opens an index file chosen by the user with the system's "open" action.
void OpenIndexFile();
// 1360: starts the formats and scales administration program, without waiting.
void StartAdministration();
// 1380: the about box.
void ShowAboutBox();
