#pragma once
// Finders: run a host query on the current map and collect what it finds in
// a new host list, which belongs to the caller (XgoFreeList). Queries carry
// the option Memorize, so the host also keeps their result in host list -2.
#include <xgo.h>

#include <string>

// Objects of the subtype with `field op value` (every object when `field` is
// empty), restricted by the spatial mode (QueryText.h). A compile error is
// shown with the query text; the list is then empty. Host list -2 keeps this
// query's result.
long TrouverListObjet(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                      const std::wstring& value, const std::wstring& op, int mode);

// The same among the selected objects only; host list -2 is left as it was.
long TrouverListObjetFromSelection(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                                   const std::wstring& value, const std::wstring& op);

// Like TrouverListObjet without spatial mode, but host list -2 is left as it was.
long TrouverListObjetConserve(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                              const std::wstring& value, const std::wstring& op);

// First object of TrouverListObjet(..., 0); null when none.
XGOOBJECT* TrouverObjet(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                        const std::wstring& value, const std::wstring& op);

// Deletes every object of TrouverListObjet(..., 0); an empty field empties
// the subtype. False after an exception.
bool SupprimerListObjet(const std::wstring& type, const std::wstring& subtype, const std::wstring& field,
                        const std::wstring& value, const std::wstring& op);

// Enumeration callback: deletes the object from the current map; goes on.
extern "C" int EnumSupprimerListObjets(XGOOBJECT* object, long data);

// Objects of the active atlas of the current map, by field value ("=").
XGOOBJECT* TrouverTuile(const std::wstring& number);         // page by ChampDNumPage
XGOOBJECT* TrouverGrandeTuile(const std::wstring& number);   // large tile by ChampGDNumPage
XGOOBJECT* TrouverTuileParIdent(const std::wstring& ident);  // page by ChampDIndentInterne

// The object of `list` whose ChampDIndentInterne equals `ident`; null when none.
XGOOBJECT* TrouverDansListeParIdent(const std::wstring& ident, long list);

// Bands and cells (B, C, BGD, CGD) of page `number` of the active atlas, as a
// new list. With `list` (non-zero) they are taken from that list instead of
// queried.
long TrouverBandeau(const std::wstring& number, long list = 0);
// Bands and cells (BGD, CGD) of large tile `number`.
long TrouverBandeauGD(const std::wstring& number);
// Pages whose ChampDGrandeTuileAssocie equals `number`.
long TrouverTuileAssocieGD(const std::wstring& number);
