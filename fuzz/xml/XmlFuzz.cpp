// Parameter files as the index dialog reads them: any bytes must load or be
// refused with a reason. A loaded document must select, save and load again
// to the same bytes (UTF-8), serialize in ISO-8859-1, and go through a style
// sheet transform whose result is a document again. Loading and the
// transform never reach the network or expand external entities.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/xml/XmlDocument.h"

using plat::xml::XmlDocument;
using plat::xml::XmlError;
using plat::xml::XsltStyleSheet;

namespace {

const XsltStyleSheet& identitySheet() {
    static XsltStyleSheet* sheet = [] {
        auto* s = new XsltStyleSheet;
        XmlDocument doc;
        doc.loadText(
            L"<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
            L"<xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates select='@*|node()'/></xsl:copy>"
            L"</xsl:template>"
            L"<xsl:template match='VALEUR'><VALEUR n='{count(preceding::VALEUR)}'><xsl:value-of select='.'/>"
            L"</VALEUR></xsl:template>"
            L"</xsl:stylesheet>");
        if (!s->loadDocument(std::move(doc))) std::abort();
        return s;
    }();
    return *sheet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    XmlDocument doc;
    XmlError error;
    if (!doc.loadBytes(bytes, &error)) {
        if (error.reason.empty()) std::abort();
        return 0;
    }
    static const wchar_t* paths[] = {
        L"INTERFACE/LISTE[@nom = 'ObjetsReference']/VALEUR",   L"INTERFACE/COMBO[@nom = 'FiltreSousAtlas']/VALEUR",
        L"INTERFACE/XGOCOMBO[@nom = 'SousTypeIndexe']/VALEUR", L"INTERFACE/OPTION[@nom = 'TypeIndexation']/VALEUR",
        L"INTERFACE/LISTE[@nom = 'ObjetsIndexes']/VALEUR",     L"INTERFACE/TEXTE[@nom = 'Fichier']/VALEUR",
    };
    for (const wchar_t* p : paths)
        for (auto& node : doc.selectNodes(p))
            (void)node.text();

    // Save / load round trip: what was saved loads, and saves to the same bytes.
    doc.setEncoding(L"UTF-8");
    std::string saved = doc.toBytes();
    if (!saved.empty()) {
        XmlDocument again;
        if (!again.loadBytes(saved, &error)) std::abort();
        if (again.toBytes() != saved) std::abort();
    }

    doc.setEncoding(L"iso-8859-1");
    std::string latin = doc.toBytes(true);
    XmlDocument latinAgain;
    if (!latin.empty()) (void)latinAgain.loadBytes(latin, &error);

    XmlDocument out;
    if (identitySheet().transform(doc, out, &error)) {
        if (!out.root()) std::abort();
        (void)out.toBytes();
    } else if (error.reason.empty()) {
        std::abort();
    }
    return 0;
}
