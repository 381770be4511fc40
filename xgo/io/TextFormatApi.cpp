// XgoExportSelectionText / XgoImportText over the text format.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/codepage/CodePage.h"
#include "platform/paths/Paths.h"
#include "xgo.h"
#include "xgo/engine/Api.h"
#include "xgo/io/IoError.h"
#include "xgo/io/TextFormat.h"

namespace {

using namespace xgo;

// Native path of a narrow (ANSI) path, Windows-style or POSIX.
std::string nativePath(const char* path) {
    // A null or empty path is refused before resolution. The path is converted from the ANSI code
    // page to be resolved, and a failed resolution shows the path in UTF-8, followed by the
    // resolver's reason.
    if (!path || !*path) throw io::IoError("chemin vide");
    std::string why;
    auto native = plat::resolvePath(plat::fromAnsi(path), &why);
    if (!native) throw io::IoError(plat::ansiToUtf8(path) + " : " + why);
    return native->string();
}

// Turns the body's outcome into the C result. Success gives 1 and clears the thread's last error.
// Any exception gives 0, and the message is recorded only for a std::exception. Recording can
// itself throw, so that is caught too and nothing escapes this noexcept function.
template <class Body>
int reported(Body&& body) noexcept {
    try {
        body();
        io::setLastTextError({});
        return 1;
    } catch (const std::exception& e) {
        try {
            io::setLastTextError(e.what());
        } catch (...) {}
    } catch (...) {}
    return 0;
}

}  // namespace

extern "C" {

// The two option values the add-on passes (1, 2) are the only export form;
// other values are accepted and write the same text.
XGOAPI int XgoExportSelectionText(XGOMAP map, const char* path, long, long) {
    // The two trailing option arguments are ignored: every call writes the same text.
    return reported([&] {
        Map* m = api::mapOf(map);
        if (!m) throw io::IoError("carte invalide");
        io::exportSelectionTextFile(*m, nativePath(path));
    });
}

// Option 4 (kTextCreateSchema) creates the missing types, subtypes and fields.
XGOAPI int XgoImportText(XGOMAP map, const char* path, long options) {
    return reported([&] {
        Map* m = api::mapOf(map);
        if (!m) throw io::IoError("carte invalide");
        io::importTextFile(*m, nativePath(path), options);
    });
}

// Answers the length of the whole text in wide characters, without the terminator. It copies at
// most size - 1 of them, plus a terminator. The text has one line per subtype of the file: type,
// tab, subtype, tab, object count. For example, a 12-character text with size 5 copies 4
// characters and answers 12, so a caller can ask with size 0 first. A file that cannot be opened
// or read gives -1.
XGOAPI long XgoGetTextFileSubtypes(const char* path, wchar_t* buffer, long size) {
    return api::guarded<long>(-1, [&]() -> long {
        const std::string native = nativePath(path);
        std::ifstream in(native, std::ios::binary);
        if (!in) return -1;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return -1;
        const io::TextContent content = io::parseObjectsText(bytes);
        // Objects are counted by their subtype's index in the file. For example, two objects of
        // subtype 0 and one of subtype 1 give counts 2 and 1.
        std::vector<long> counts(content.subtypes.size(), 0);
        for (const io::TextObject& o : content.objects)
            ++counts[o.subtype];
        std::wstring text;
        for (std::size_t i = 0; i < content.subtypes.size(); ++i)
            text += plat::fromUtf8(content.subtypes[i].type) + L"\t" + plat::fromUtf8(content.subtypes[i].subtype) +
                    L"\t" + std::to_wstring(counts[i]) + L"\n";
        if (buffer && size > 0) {
            const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
            std::copy_n(text.begin(), n, buffer);
            buffer[n] = L'\0';
        }
        return static_cast<long>(text.size());
    });
}

}  // extern "C"
