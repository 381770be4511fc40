#pragma once
// The add-on's menu tree in the host's menu bar: the entries of the command
// table (addon/base/CommandTable.h) that have a place in it.

// Inserts the whole tree with XgoAddMenuItem, captions from GetMenuCaption.
// Throws when the host refuses an insertion (the caller absorbs it).
void BuildMenuTree(void* instanceHandle);
