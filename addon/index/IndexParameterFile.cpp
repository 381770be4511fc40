/*
 * Reads and writes the index parameter file with the platform XML library. Reading loads a
 * document from a path or from bytes, checks it in ReadDocument, then fills an IndexParametersRead
 * with one XPath query per element, leaving nullopt where a query matches nothing. Writing builds
 * the INTERFACE tree in memory and appends one element per dialog choice through AppendElement. It
 * then passes the tree through the style sheet and saves the transformed document as its very last
 * step. Every writing step goes through one shared Steps counter, so a test can make the n-th
 * operation fail and check the message it gives.
 */
#include "addon/index/IndexParameterFile.h"

#include "addon/index/CIdx.h"
#include "platform/paths/Paths.h"
#include "platform/xml/XmlDocument.h"

#include <filesystem>

using plat::xml::XmlDocument;
using plat::xml::XmlError;
using plat::xml::XmlNode;

namespace {

constexpr wchar_t kRoot[] = L"INTERFACE";
constexpr wchar_t kStyleSheet[] = L"StyleSheet.xsl";
constexpr wchar_t kCannotCreate[] = L"Impossible de créer le fichier XML, ";

// Counts the steps of a save so that a test can make any one of them fail.
class Steps {
public:
    // A failAt of 0 or below never matches, since the count is already 1 at the first step; a
    // positive n makes the n-th run fail.
    explicit Steps(int failAt) : m_failAt(failAt) {}
    // Runs the next step unless it is the one made to fail; its outcome.
    template <typename Step>
    auto run(Step&& step) -> decltype(step()) {
        // A failing step is not called; its value-initialised result type comes back instead
        // (false for the bool steps), so the caller's usual failure check takes over.
        if (++m_count == m_failAt) return decltype(step())();
        return step();
    }

private:
    int m_failAt;
    int m_count = 0;
};

std::vector<std::wstring> texts(const std::vector<XmlNode>& nodes) {
    std::vector<std::wstring> out;
    for (const XmlNode& node : nodes)
        out.push_back(node.text());
    return out;
}

std::optional<std::wstring> firstText(const XmlDocument& doc, const wchar_t* xpath) {
    const XmlNode node = doc.selectSingleNode(xpath);
    if (!node) return std::nullopt;
    return node.text();
}

// A query that matches no VALEUR gives nullopt, so a LISTE saved with an empty list reads back as
// absent and the dialog keeps its own list.
std::optional<std::vector<std::wstring>> allTexts(const XmlDocument& doc, const wchar_t* xpath) {
    std::vector<XmlNode> nodes = doc.selectNodes(xpath);
    if (nodes.empty()) return std::nullopt;
    return texts(nodes);
}

// A loaded document is a parameter file: no DOCTYPE, root INTERFACE.
bool ReadDocument(const XmlDocument& doc, IndexParametersRead& out, std::wstring& reason) {
    if (doc.hasDocumentType()) {
        reason = L"déclaration DOCTYPE refusée";
        return false;
    }
    if (doc.root().name() != kRoot) {
        reason = L"ce n'est pas un fichier de paramétrage d'index (élément racine " + doc.root().name() + L")";
        return false;
    }
    // Filled in a local and moved into out only at the end, so a document rejected above leaves
    // out as it was.
    IndexParametersRead read;
    read.referenceEntries = allTexts(doc, L"INTERFACE/LISTE[@nom = 'ObjetsReference']/VALEUR");
    read.filter = firstText(doc, L"INTERFACE/COMBO[@nom = 'FiltreSousAtlas']/VALEUR");
    read.typeSubtype = firstText(doc, L"INTERFACE/XGOCOMBO[@nom = 'SousTypeIndexe']/VALEUR");
    read.indexationType = firstText(doc, L"INTERFACE/OPTION[@nom = 'TypeIndexation']/VALEUR");
    read.fields = allTexts(doc, L"INTERFACE/LISTE[@nom = 'ObjetsIndexes']/VALEUR");
    read.indexFile = firstText(doc, L"INTERFACE/TEXTE[@nom = 'Fichier']/VALEUR");
    out = std::move(read);
    return true;
}

// One element of the file: <tag nom="name"> with a VALEUR per value.
// `label` names the element in the messages, `valueLabel` its values.
bool AppendElement(XmlDocument& doc, XmlNode root, Steps& steps, const std::wstring& tag, const std::wstring& label,
                   const std::wstring& name, const std::vector<std::wstring>& values, const std::wstring& valueLabel,
                   std::wstring& message) {
    // Each operation is one step: three for the element, then three per value, so an element with
    // two values takes steps n to n+8.
    XmlNode element = steps.run([&] { return doc.createElement(tag); });
    if (!element) {
        message = kCannotCreate + (L"création élément " + label + L" \n");
        return false;
    }
    if (!steps.run([&] { return element.setAttribute(L"nom", name); })) {
        message = kCannotCreate + (L"Attribut nom " + label + L" \n");
        return false;
    }
    if (!steps.run([&] { return root.appendChild(element); })) {
        message = kCannotCreate + (L"rattachement de " + label + L" \n");
        return false;
    }
    // The element is attached to the root before its values; a failure midway leaves a partial
    // tree in doc, which is never saved because saving is the last step.
    for (const std::wstring& value : values) {
        XmlNode valeur = steps.run([&] { return doc.createElement(L"VALEUR"); });
        if (!valeur) {
            message = kCannotCreate + (L"création élément " + valueLabel + L" \n");
            return false;
        }
        if (!steps.run([&] { return valeur.setText(value); })) {
            // substr(6) drops the leading "VALEUR": "VALEUR" leaves an empty suffix and "VALEUR
            // index" leaves " index", so the message reads "Texte valeur index : " followed by the
            // value.
            message = kCannotCreate + (L"Texte valeur" + valueLabel.substr(6) + L" : " + value);
            return false;
        }
        if (!steps.run([&] { return element.appendChild(valeur); })) {
            message = kCannotCreate + (L"rattachement de " + valueLabel + L" \n");
            return false;
        }
    }
    return true;
}

}  // namespace

std::wstring IndexationTypeWord(int indexationType) {
    // The words do not say what they name; they are those of the file.
    switch (indexationType) {
        case kIndexReferencePoint:
            return L"Centroide";
        case kIndexIntersection:
            return L"Surface";
        case kIndexInclusion:
            return L"PointReference";
        default:
            return {};
    }
}

// Tries the three known types in turn through IndexationTypeWord, so the two functions stay
// inverse; an empty or unknown word gives -1.
int IndexationTypeFromWord(const std::wstring& word) {
    for (int type : {kIndexReferencePoint, kIndexIntersection, kIndexInclusion})
        if (word == IndexationTypeWord(type)) return type;
    return -1;
}

bool ReadIndexParameterBytes(const std::string& bytes, IndexParametersRead& out, std::wstring& reason) {
    XmlDocument doc;
    XmlError error;
    // A parse failure gives the library's description as the reason and leaves out untouched.
    if (!doc.loadBytes(bytes, &error)) {
        reason = error.describe();
        return false;
    }
    return ReadDocument(doc, out, reason);
}

bool ReadIndexParameterFile(const std::wstring& path, IndexParametersRead& out, std::wstring& message) {
    const std::wstring cannotOpen = L"Impossible d'ouvrir le fichier XML : " + path + L"\n";
    std::string why;
    // The typed path is turned into a native one before loading; the narrow failure reason is
    // widened one char at a time into the message.
    const std::optional<std::filesystem::path> native = plat::resolvePath(path, &why);
    if (!native) {
        message = cannotOpen + std::wstring(why.begin(), why.end());
        return false;
    }
    XmlDocument doc;
    XmlError error;
    if (!doc.loadFile(*native, &error)) {
        message = cannotOpen + error.describe();
        return false;
    }
    std::wstring reason;
    if (!ReadDocument(doc, out, reason)) {
        message = cannotOpen + reason;
        return false;
    }
    return true;
}

bool WriteIndexParameterFile(const std::wstring& path, const IndexParameters& p, std::wstring& message,
                             int failAtStep) {
    // Step numbers: 1 is the placeholder below, 2 the skeleton, 3 and 4 the root attributes, 5 and
    // 6 the declaration; AppendElement goes on from 7, so with two reference entries
    // ObjetsReference uses 7 to 15 and SousTypeIndexe starts at 16.
    Steps steps(failAtStep);
    // Succeeds unless failAtStep selects it; it gives the instantiation message a step number of
    // its own.
    if (!steps.run([] { return true; })) {
        message = L"Impossible de créer l'instanciation de classe XML";
        return false;
    }
    XmlDocument doc;
    // The skeleton is parsed from text so that root() has an INTERFACE element to carry the
    // attributes and children.
    if (!steps.run([&] { return doc.loadText(L"<INTERFACE></INTERFACE>"); })) {
        message = kCannotCreate + std::wstring(L"balises INTERFACE \n");
        return false;
    }
    XmlNode root = doc.root();
    if (!steps.run([&] { return root.setAttribute(L"nom", L"Création d'index"); })) {
        message = kCannotCreate + std::wstring(L"Attribut nom INTERFACE \n");
        return false;
    }
    if (!steps.run([&] { return root.setAttribute(L"xgo", L"Repertor.xgo"); })) {
        message = kCannotCreate + std::wstring(L"Attribut xgo INTERFACE \n");
        return false;
    }
    // The declaration is inserted before the root so that the saved file opens with the ISO-8859-1
    // encoding.
    XmlNode declaration =
        steps.run([&] { return doc.createProcessingInstruction(L"xml", L" version='1.0' encoding='iso-8859-1'"); });
    if (!declaration) {
        message = kCannotCreate + std::wstring(L"instruction de processus \n");
        return false;
    }
    if (!steps.run([&] { return doc.insertBeforeRoot(declaration); })) {
        message = kCannotCreate + std::wstring(L"pré-insertion \n");
        return false;
    }
    // Elements are appended in the dialog's order, each single choice wrapped as a one-value list;
    // || stops at the first failure, whose message AppendElement has already set.
    if (!AppendElement(doc, root, steps, L"LISTE", L"LISTE", L"ObjetsReference", p.referenceEntries, L"VALEUR",
                       message) ||
        !AppendElement(doc, root, steps, L"XGOCOMBO", L"XGOCOMBO", L"SousTypeIndexe", {p.typeSubtype}, L"VALEUR",
                       message) ||
        !AppendElement(doc, root, steps, L"OPTION", L"OPTION", L"TypeIndexation", {p.indexationType}, L"VALEUR",
                       message) ||
        !AppendElement(doc, root, steps, L"LISTE", L"LISTE index", L"ObjetsIndexes", p.fields, L"VALEUR index",
                       message) ||
        !AppendElement(doc, root, steps, L"TEXTE", L"TEXTE", L"Fichier", {p.indexFile}, L"VALEUR", message))
        return false;

    // Formatting: the built document through the style sheet of the current
    // directory, the result written as a whole or not at all.
    if (!steps.run([] { return true; })) {
        message = L"Impossible de créer l'instance de StyleSheet : ";
        return false;
    }
    XmlDocument sheetDocument;
    XmlError error;
    plat::xml::XsltStyleSheet sheet;
    // The sheet's path is relative, so it resolves against the current directory; its document is
    // moved into the sheet, and one error object serves the load, the sheet and the transform.
    if (!steps.run([&] {
            return sheetDocument.loadFile(kStyleSheet, &error) && sheet.loadDocument(std::move(sheetDocument), &error);
        })) {
        message = L"Impossible de charger le fichier StyleSheet : " + error.describe();
        return false;
    }
    if (!steps.run([] { return true; })) {
        message = L"Impossible de créer l'instance de FormattedDoc : ";
        return false;
    }
    XmlDocument formatted;
    if (!steps.run([&] { return sheet.transform(doc, formatted, &error); })) {
        message = kCannotCreate + std::wstring(L"requête dispatch \n");
        return false;
    }
    // An unresolvable path makes the save step fail with the same message as a failed write;
    // formatted is written only here, after every other step has succeeded.
    const std::optional<std::filesystem::path> native = plat::resolvePath(path);
    if (!steps.run([&] { return native && formatted.save(*native, &error); })) {
        message = kCannotCreate + std::wstring(L"sauvegarde \n");
        return false;
    }
    return true;
}
