#pragma once
// A numbered list kept in one registry key: "Nombre" holds the count n and
// the values "1" … "n" the entries, in list order (the formats and scales
// the add-on reads).
//
// Each change is made in one locked write against the registry as it is at
// that moment, not against the copy the window shows: an entry another
// program added meanwhile is neither overwritten nor dropped, a reader never
// sees a half-renumbered list, and an entry that changed since it was shown
// is left alone (the change fails with "Sub key or named value not found").
#include "fmtadm/RegistryObject.h"

#include <QString>

inline const QString kCountValueName = QStringLiteral("Nombre");

// Writes `text` as value n+1 and "Nombre" = n+1.
long AppendListEntry(RegistryObject& reg, const QString& key, const QString& text);
// Rewrites the entry at 0-based `position` (value position+1), provided it
// still reads `shownText`.
long ReplaceListEntry(RegistryObject& reg, const QString& key, int position, const QString& shownText,
                      const QString& text);
// Removes the entry at 0-based `position` (value position+1), provided it
// still reads `shownText`: the entries after it move down by one, value n is
// removed and "Nombre" becomes n-1.
long RemoveListEntry(RegistryObject& reg, const QString& key, int position, const QString& shownText);

// The highest entry number present in the key (0 when none): reading a list
// never goes past it, so a damaged count cannot make the program read for ever.
uint64_t HighestListEntry(RegistryObject& reg, const QString& key);
