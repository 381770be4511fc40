#pragma once
// The index file: for every indexed object of the selection, its field values
// followed by the values of the reference objects (pages, grid cells...) it
// lies on, one column per reference entry.
//
// A reference entry reads Type/SubType[Field]: the reference objects are those
// of Type/SubType, and Field (when given) is the field whose value is written,
// else the host's name of each reference object.
#include "addon/index/CIdx.h"

#include <string>
#include <vector>

struct ReferenceEntry {
    bool valid = false;  // false when the entry has no "/"
    std::wstring type;
    std::wstring subtype;
    std::wstring field;
};

ReferenceEntry ParseReferenceEntry(const std::wstring& entry);

// Answered by ComputeIndex when the user stopped the computation: the index
// file was left as it was.
inline constexpr int kIndexStopped = -1;
// Answered when the index could not be computed or written: the error box
// said why (for a failed write, the file and the system's reason) and the
// index file was left as it was.
inline constexpr int kIndexFailed = -2;

// Writes the index of the selected objects of `typeSubtype` ("Type/SubType",
// or "Type/" for every subtype) into `outputFile` and answers the number of
// object lines written, kIndexStopped or kIndexFailed. The file is replaced
// as a whole only when the computation ends: a failure or a stop leaves the
// previous file. A line equal
// to a line already written (the header included) is written once.
int ComputeIndex(CIdx& index, const std::vector<std::wstring>& entries, const std::wstring& typeSubtype,
                 const std::vector<std::wstring>& fieldNames, const std::wstring& outputFile);

// Reference part of `object` by its reference point: the object itself for a
// point or a text, the northern end of a line (the western end when both ends
// are at the same height), the centre of the bounding box of a surface.
std::wstring GetIncludeCentroidObjectList(CIdx& index, XGOOBJECT* object, const std::vector<std::wstring>& entries);

// Reference part of `object` by intersection (or inclusion, by the index's
// indexation type): per entry the values of the reference objects found,
// joined with the value separator, the entries joined with the column
// separator. Empty when no reference object was found for any entry.
std::wstring GetIntersectedObjectList(CIdx& index, XGOOBJECT* object, const std::vector<std::wstring>& entries);

// The message shown after an index of `count` lines was written; empty after
// a stop.
std::wstring IndexResultMessage(int count);

// Exported for the host; the add-on never registers them. Each answers 1.
extern "C" int EnumTrouverObjetIntersectantTuile(XGOOBJECT* object, long data);
extern "C" int EnumTrouverObjetIntersectantCarro(XGOOBJECT* object, long data);
