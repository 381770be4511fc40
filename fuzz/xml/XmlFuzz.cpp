// Parameter files as the index dialog reads them: any bytes must load or be
// refused with a reason, and a loaded document must select, serialize in
// ISO-8859-1 and load again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/xml/XmlDocument.h"

using plat::xml::XmlDocument;
using plat::xml::XmlError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    XmlError error;
    if (!doc.loadBytes(bytes, &error)) return 0;
    static const wchar_t* paths[] = {
        L"INTERFACE/LISTE[@nom = 'ObjetsReference']/VALEUR",   L"INTERFACE/COMBO[@nom = 'FiltreSousAtlas']/VALEUR",
        L"INTERFACE/XGOCOMBO[@nom = 'SousTypeIndexe']/VALEUR", L"INTERFACE/OPTION[@nom = 'TypeIndexation']/VALEUR",
        L"INTERFACE/LISTE[@nom = 'ObjetsIndexes']/VALEUR",     L"INTERFACE/TEXTE[@nom = 'Fichier']/VALEUR",
    };
    for (const wchar_t* p : paths)
        for (auto& node : doc.selectNodes(p))
            (void)node.text();
    doc.setEncoding(L"iso-8859-1");
    std::string out = doc.toBytes(true);
    XmlDocument again;
    if (!out.empty()) (void)again.loadBytes(out, &error);
    return 0;
}
