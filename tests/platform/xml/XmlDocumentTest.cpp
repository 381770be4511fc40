// XML document service: loading with reasons, building, XPath, XSLT, saving
// in the declared encoding.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/codepage/CodePage.h"
#include "platform/xml/XmlDocument.h"
#include "tests/support/TempFolder.h"

using namespace plat::xml;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder. dir is declared after folder, and members are
// initialised in declaration order, so the reference binds to a folder that already exists.
class XmlTest : public ::testing::Test {
protected:
    static void write(const fs::path& p, const std::string& bytes) { testsupport::writeFile(p, bytes); }
    static std::string read(const fs::path& p) { return testsupport::readFile(p); }
    testsupport::TempFolder folder{"atlas-xml"};
    const fs::path& dir = folder.path();
};

// An identity transform: it copies every attribute and node unchanged and only adds indentation.
// Other tests use it to check layout and as a valid sheet to import.
const char* kIndentSheet = R"XSL(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" indent="yes"/>
  <xsl:template match="@*|node()"><xsl:copy><xsl:apply-templates select="@*|node()"/></xsl:copy></xsl:template>
</xsl:stylesheet>
)XSL";

// The index parameter document, built the way the index dialog builds it.
XmlDocument buildParameters(const std::vector<std::wstring>& references) {
    // The document starts from text and not from setRoot. The xml processing instruction is
    // inserted on the document node before the root, so it precedes the element and gives
    // encoding() its iso-8859-1 value. Failed EXPECTs here are reported against the calling test.
    XmlDocument doc;
    EXPECT_TRUE(doc.loadText(L"<INTERFACE></INTERFACE>"));
    XmlNode root = doc.root();
    EXPECT_TRUE(root.setAttribute(L"nom", L"Création d'index"));
    EXPECT_TRUE(root.setAttribute(L"xgo", L"Repertor.xgo"));
    XmlNode pi = doc.createProcessingInstruction(L"xml", L" version='1.0' encoding='iso-8859-1'");
    EXPECT_TRUE(pi);
    EXPECT_TRUE(doc.documentNode().insertBefore(pi, root));
    XmlNode list = doc.createElement(L"LISTE");
    list.setAttribute(L"nom", L"ObjetsReference");
    EXPECT_TRUE(root.appendChild(list));
    for (const auto& r : references) {
        XmlNode v = doc.createElement(L"VALEUR");
        EXPECT_TRUE(v.setText(r));
        EXPECT_TRUE(list.appendChild(v));
    }
    XmlNode combo = doc.createElement(L"XGOCOMBO");
    combo.setAttribute(L"nom", L"SousTypeIndexe");
    XmlNode value = doc.createElement(L"VALEUR");
    value.setText(L"Rue/");
    combo.appendChild(value);
    root.appendChild(combo);
    return doc;
}

TEST_F(XmlTest, LoadFailureGivesTheParserReasonAndLineAndKeepsTheDocument) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadText(L"<A><B/></A>"));
    write(dir / "bad.xml", "<?xml version='1.0'?>\n<INTERFACE>\n  <LISTE>\n</INTERFACE>\n");
    XmlError error;
    EXPECT_FALSE(doc.loadFile(dir / "bad.xml", &error));
    EXPECT_FALSE(error.reason.empty());
    EXPECT_NE(error.reason.find(L"LISTE"), std::wstring::npos) << plat::toUtf8(error.reason);
    EXPECT_EQ(error.line, 4);
    EXPECT_NE(error.describe().find(L"ligne 4"), std::wstring::npos);
    EXPECT_EQ(doc.root().name(), L"A");  // unchanged

    // A missing file gives a fixed reason text, and empty input and an undefined entity also fail.
    // None of these replaces the loaded document.
    EXPECT_FALSE(doc.loadFile(dir / "absent.xml", &error));
    EXPECT_EQ(error.reason, L"le fichier n'existe pas ou ne peut pas être lu");
    EXPECT_FALSE(doc.loadText(L"", &error));
    EXPECT_FALSE(doc.loadText(L"<a>&undefined;</a>", &error));
    EXPECT_EQ(doc.root().name(), L"A");
}

TEST_F(XmlTest, ExternalEntitiesAreNotExpanded) {
    write(dir / "secret.txt", "secret");
    std::string text =
        "<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e SYSTEM '" + (dir / "secret.txt").string() + "'>]>\n<a>&e;</a>";
    XmlDocument doc;
    // Either outcome of the load is accepted; only when it succeeds must the root text lack the
    // referenced file's content.
    if (doc.loadBytes(text)) {
        EXPECT_EQ(doc.root().text().find(L"secret"), std::wstring::npos);
    }
}

TEST_F(XmlTest, XPathSelectsAsTheParameterReaderDoes) {
    XmlDocument doc = buildParameters({L"Atlas/Pages[NumPage]", L"Atlas/Carreaux[NumCarro]"});
    // Paths on the document start at INTERFACE, while the same search from doc.root() starts at
    // LISTE. A condition like [@nom = '...'] picks one sibling among several.
    auto refs = doc.selectNodes(L"INTERFACE/LISTE[@nom = 'ObjetsReference']/VALEUR");
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[1].text(), L"Atlas/Carreaux[NumCarro]");
    EXPECT_EQ(doc.selectSingleNode(L"INTERFACE/XGOCOMBO[@nom = 'SousTypeIndexe']/VALEUR").text(), L"Rue/");
    // A path that matches nothing gives a null node rather than an error, and a missing attribute
    // gives an empty optional.
    EXPECT_TRUE(doc.selectSingleNode(L"INTERFACE/OPTION[@nom = 'TypeIndexation']/VALEUR").isNull());
    EXPECT_EQ(doc.root().selectNodes(L"LISTE/VALEUR").size(), 2u);  // relative to a node
    EXPECT_EQ(*doc.root().attribute(L"nom"), L"Création d'index");
    EXPECT_FALSE(doc.root().attribute(L"absent"));
    XmlError error;
    // A malformed expression gives an empty result and fills the reason, which must mention XPath.
    EXPECT_TRUE(doc.selectNodes(L"INTERFACE/[", &error).empty());
    EXPECT_NE(error.reason.find(L"XPath"), std::wstring::npos);
}

TEST_F(XmlTest, TransformAndSaveKeepIso88591AndSpecialCharacters) {
    // The values hold &, <, >, both quote kinds and é, to check escaping on save and the
    // single-byte encoding of é under iso-8859-1.
    XmlDocument doc = buildParameters({L"Tuiles & Carreaux <é>", L"Quote ' \" fin"});
    EXPECT_EQ(doc.encoding(), L"iso-8859-1");
    write(dir / "StyleSheet.xsl", kIndentSheet);
    XsltStyleSheet sheet;
    XmlError error;
    ASSERT_TRUE(sheet.loadFile(dir / "StyleSheet.xsl", &error)) << plat::toUtf8(error.reason);
    XmlDocument formatted;
    ASSERT_TRUE(sheet.transform(doc, formatted, &error)) << plat::toUtf8(error.reason);
    ASSERT_TRUE(formatted.save(dir / "index.xml", &error)) << plat::toUtf8(error.reason);

    std::string bytes = read(dir / "index.xml");
    // rfind with position 0 is a starts-with test: the declaration written by the transform and
    // save must open the file.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("Tuiles &amp; Carreaux &lt;\xE9&gt;"), std::string::npos) << bytes;  // é as one byte
    EXPECT_NE(bytes.find("Cr\xE9"
                         "ation d'index"),
              std::string::npos);
    EXPECT_NE(bytes.find("\n  <LISTE"), std::string::npos) << bytes;  // indented by the style sheet
    // Searching from offset 5 skips the first declaration, so any copy made from the inserted
    // processing instruction would be found here.
    EXPECT_EQ(bytes.find("<?xml", 5), std::string::npos);             // one declaration only

    // Reloading checks the round trip: the escaped text decodes back to the original characters,
    // and the declared encoding is reported again.
    XmlDocument back;
    ASSERT_TRUE(back.loadFile(dir / "index.xml", &error)) << plat::toUtf8(error.reason);
    auto refs = back.selectNodes(L"INTERFACE/LISTE[@nom = 'ObjetsReference']/VALEUR");
    ASSERT_EQ(refs.size(), 2u);
    EXPECT_EQ(refs[0].text(), L"Tuiles & Carreaux <é>");
    EXPECT_EQ(refs[1].text(), L"Quote ' \" fin");
    EXPECT_EQ(back.encoding(), L"iso-8859-1");
    EXPECT_EQ(back.root().attribute(L"nom"), std::optional<std::wstring>(L"Création d'index"));
}

TEST_F(XmlTest, StyleSheetFailuresAreReportedAndNothingIsWritten) {
    XsltStyleSheet sheet;
    XmlError error;
    // StyleSheet.xsl does not exist in this test's fresh folder. <root/> is well-formed but not a
    // style sheet, and transforming with a sheet that never loaded fails too.
    EXPECT_FALSE(sheet.loadFile(dir / "StyleSheet.xsl", &error));
    EXPECT_FALSE(error.reason.empty());
    write(dir / "notxsl.xsl", "<root/>");
    EXPECT_FALSE(sheet.loadFile(dir / "notxsl.xsl", &error));
    XmlDocument out;
    EXPECT_FALSE(sheet.transform(buildParameters({L"a"}), out, &error));

    // A style sheet that tries to write a file of its own is stopped.
    write(dir / "writer.xsl", R"(<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/"><xsl:document href=")" +
                                  (dir / "leak.txt").string() +
                                  R"(" method="text">x</xsl:document><r/></xsl:template>
</xsl:stylesheet>)");
    // The 1.1 sheet using xsl:document loads without error; only the transform is refused, and the
    // target file must not exist afterwards.
    XsltStyleSheet writer;
    ASSERT_TRUE(writer.loadFile(dir / "writer.xsl", &error)) << plat::toUtf8(error.reason);
    EXPECT_FALSE(writer.transform(buildParameters({L"a"}), out, &error));
    EXPECT_FALSE(fs::exists(dir / "leak.txt"));
}

// Counts the connections made to a local port while it lives.
class ConnectionCounter {
public:
    ConnectionCounter() {
        // sin_port is zero from value-initialisation, so the system picks a free loopback port,
        // which getsockname then reads back.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The 20 ms poll timeout lets the thread notice stop_ soon after it is set. Each accepted
        // connection is counted and closed without a reply.
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    int c = ::accept(fd_, nullptr, nullptr);
                    if (c >= 0) {
                        ++connections_;
                        ::close(c);  // no answer: the client fails at once
                    }
                }
            }
        });
    }
    ~ConnectionCounter() {
        // stop_ is set before join so the loop ends at its next poll timeout, and the listening
        // socket is closed only after the thread has stopped using it.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    // Every URL built here points at this counter, so any fetch of it by the code under test shows
    // up in connections().
    std::string url(const std::string& file) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + file; }
    int connections() const { return connections_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// A style sheet reads files beside itself with document(); nothing else: no
// other folder, no network, no external entity or DTD in what it reads.
TEST_F(XmlTest, StyleSheetsReadOnlyFilesBesideThemAndNeverTheNetwork) {
    ConnectionCounter server;
    fs::create_directories(dir / "feuilles");
    write(dir / "secret.txt", "MOT-DE-PASSE");
    write(dir / "dehors.xml", "<d>DEHORS</d>");
    write(dir / "feuilles" / "voisin.xml", "<d>VOISIN</d>");
    // entites.xml points its DTD and the entity h at the counter, and the entity s at secret.txt
    // through a file URL. Expanding any of them would either leak the password text or register a
    // connection.
    write(dir / "feuilles" / "entites.xml", "<!DOCTYPE d SYSTEM \"" + server.url("d.dtd") +
                                                "\" [\n<!ENTITY s SYSTEM \"file://" + (dir / "secret.txt").string() +
                                                "\">\n<!ENTITY h SYSTEM \"" + server.url("e") +
                                                "\">]>\n<d>[&s;][&h;]</d>");
    // Builds a sheet whose single template writes the string value of document(href) inside <r>.
    auto sheetReading = [&](const std::string& href) {
        return std::string(
                   "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                   "<xsl:template match=\"/\"><r><xsl:value-of select=\"document('") +
               href + "')\"/></r></xsl:template></xsl:stylesheet>";
    };
    auto run = [&](const std::string& href, std::wstring* text) {
        // The sheet is rewritten inside feuilles each time, so relative hrefs resolve against that
        // folder. The lambda returns the transform's success, with text emptied on failure.
        write(dir / "feuilles" / "lecture.xsl", sheetReading(href));
        XsltStyleSheet sheet;
        XmlError error;
        EXPECT_TRUE(sheet.loadFile(dir / "feuilles" / "lecture.xsl", &error)) << plat::toUtf8(error.reason);
        XmlDocument out;
        bool ok = sheet.transform(buildParameters({L"a"}), out, &error);
        *text = ok ? out.root().text() : L"";
        return ok;
    };

    std::wstring text;
    // voisin.xml sits beside the sheet, so it is the one read that must succeed and return its
    // content.
    ASSERT_TRUE(run("voisin.xml", &text));
    EXPECT_EQ(text, L"VOISIN");
    // Entities stay unexpanded: neither the local file nor the network is read.
    run("entites.xml", &text);
    EXPECT_EQ(text.find(L"MOT-DE-PASSE"), std::wstring::npos) << plat::toUtf8(text);

    // Each target lies outside the sheet's folder: the parent folder, an absolute path, a file
    // URL, the counter, and a system file. Each must either fail or produce empty text, and never
    // DEHORS.
    for (std::string href :
         {std::string("../dehors.xml"), (dir / "dehors.xml").string(), "file://" + (dir / "dehors.xml").string(),
          server.url("doc.xml"), std::string("/etc/passwd")}) {
        EXPECT_FALSE(run(href, &text) && !text.empty()) << href << " gave " << plat::toUtf8(text);
        EXPECT_EQ(text.find(L"DEHORS"), std::wstring::npos) << href;
    }
    // A style sheet may not import one from elsewhere either.
    write(dir / "autre.xsl", kIndentSheet);
    write(
        dir / "feuilles" / "importe.xsl",
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:import href="../autre.xsl"/></xsl:stylesheet>)");
    XsltStyleSheet importing;
    // autre.xsl is itself a valid sheet; the load fails because the import reaches outside the
    // folder.
    EXPECT_FALSE(importing.loadFile(dir / "feuilles" / "importe.xsl"));

    // Loading a document expands no external entity either.
    XmlDocument doc;
    ASSERT_TRUE(doc.loadFile(dir / "feuilles" / "entites.xml"));
    EXPECT_EQ(doc.root().text().find(L"MOT-DE-PASSE"), std::wstring::npos);

    // The pause outlasts the accept loop's 20 ms poll, so a late connection would still be counted
    // before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(XmlTest, BuildingRefusesWhatXmlCannotHold) {
    XmlDocument doc;
    XmlDocument other;
    // Names with spaces and processing-instruction data containing ?> cannot be written as XML, so
    // creation gives a null node.
    EXPECT_TRUE(doc.createElement(L"a b").isNull());
    EXPECT_TRUE(doc.createProcessingInstruction(L"pi", L"x ?> y").isNull());
    XmlNode a = doc.createElement(L"A");
    XmlNode b = doc.createElement(L"B");
    ASSERT_TRUE(doc.setRoot(a));
    EXPECT_TRUE(a.appendChild(b));
    // b is a child of a, so putting a under b is refused, as is a node made by another document.
    EXPECT_TRUE(b.appendChild(a).isNull());                          // would make a cycle
    EXPECT_TRUE(a.appendChild(other.createElement(L"C")).isNull());  // another document
    EXPECT_FALSE(a.setAttribute(L"1x", L"v"));
    XmlNode unattached = doc.createElement(L"Libre");  // freed with the document
    unattached.appendChild(doc.createTextNode(L"t"));
    EXPECT_TRUE(b.setText(L"x"));
    EXPECT_TRUE(b.appendChild(doc.createTextNode(L"y")));  // merges with the text before it
    EXPECT_EQ(b.text(), L"xy");
    XmlNode c = doc.createElement(L"C");
    EXPECT_TRUE(a.insertBefore(c, b));
    EXPECT_EQ(a.firstChild().name(), L"C");
    EXPECT_TRUE(a.setText(L"plus d'enfants"));  // drops B and C
    EXPECT_EQ(a.childElements().size(), 0u);
    // A document built with setRoot and no declaration is serialised with a UTF-8 declaration and
    // a trailing newline.
    EXPECT_EQ(doc.toBytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A>plus d'enfants</A>\n");
    XmlError error;
    // Saving an empty document fails, and so does saving into folders that do not exist; save does
    // not create them.
    EXPECT_FALSE(XmlDocument().save(dir / "empty.xml", &error));
    EXPECT_FALSE(doc.save(dir / "no" / "such" / "dir.xml", &error));
}

}  // namespace
