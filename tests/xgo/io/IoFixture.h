// A host session with one map, a private temporary directory, and a dump of
// everything a map document must keep (for exact round-trip comparisons).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "xgo.h"
#include "xgo/engine/Map.h"
#include "xgo/engine/Session.h"
#include "tests/support/ScopedSession.h"
#include "tests/support/TempFolder.h"
#include "xgo/session/Services.h"
#include "xgo_host.h"
#include "xgo_scopes.h"

// Gives each test a fresh session holding one map named "carte", plus a temporary folder whose
// file paths come from path(). The helpers create subtypes, write one field's text through a
// committed record scope, and render a whole map as text with dump() so that two documents can be
// compared as plain strings. SetUp must run before any helper, because each of them uses the map
// handle it stores.
class IoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The session is built in place here, so every test starts with its own one, and the
        // assertion stops the test at once if no map handle comes back.
        map = session.emplace("carte").map();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override { session.reset(); }

    // The map lookup is dereferenced without a check, so the handle must belong to the current
    // session.
    xgo::Map& engineMap(XGOMAP m) { return *xgo::Session::get()->map(m); }
    xgo::Map& engineMap() { return engineMap(map); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::pair<short, short> makeSubtype(const wchar_t* type, const wchar_t* subtype, short kind,
                                        std::vector<std::pair<const wchar_t*, short>> fields = {}) {
        // A zero second number counts as failure, but EXPECT_NE only records it, so the pair is
        // still returned to the caller.
        const auto numbers = testsupport::createSubtype(map, type, subtype, kind, fields);
        EXPECT_NE(numbers.second, 0);
        return numbers;
    }

    void setField(XGOOBJECT* o, long field, const wchar_t* text) {
        // Each step asserts, so any failure returns from this helper at once; if setting the text
        // fails, commit is never reached.
        xgo::RecordScope r(map, o);
        ASSERT_TRUE(r);
        ASSERT_TRUE(XgoSetFieldText(map, r.get(), field, text));
        ASSERT_TRUE(r.commit());
    }

    // Everything observable a document keeps, as text.
    std::string dump(XGOMAP m) {
        xgo::Map& mp = engineMap(m);
        std::ostringstream out;
        out << "unit " << mp.unitCode() << " precision " << mp.precision() << "\n";
        const xgo::Schema& s = mp.schema();
        for (int t = s.firstType(); t; t = s.nextType(t)) {
            out << "type " << t << " " << s.type(t)->name << "\n";
            // Subtype numbers run from 1 to the slot count, and empty slots print as deleted so
            // that gaps in the numbering also have to survive a round trip.
            for (int st = 1; st <= int(s.type(t)->subtypeSlots.size()); ++st) {
                const xgo::Subtype* sub = s.subtype(t, st);
                if (!sub) {
                    out << "  subtype " << st << " deleted\n";
                    continue;
                }
                out << "  subtype " << st << " " << sub->name << " kind " << sub->kind << " virtual " << sub->isVirtual
                    << " visible " << sub->visible << "\n";
                for (const auto& f : sub->fields)
                    out << "    field " << f.number << " " << f.name << " " << f.type << "\n";
            }
        }
        for (std::uint32_t i = 0; i < mp.objectSlots(); ++i) {
            if (!mp.isLive(i)) continue;
            const xgo::Object& o = mp.object(i);
            // The selected bit is masked out of the flags, so a change in selection alone never
            // changes the dump.
            out << "object " << mp.identifier(i) << " " << o.typeNo << "/" << o.subtypeNo << " kind " << int(o.kind)
                << " flags " << int(o.flags & ~xgo::Object::kSelected) << " box " << o.box.x1 << "," << o.box.y1 << ","
                << o.box.x2 << "," << o.box.y2 << " pts";
            for (const auto& p : mp.storedPoints(o))
                out << " " << p.x << "," << p.y;
            const xgo::Subtype& sub = mp.subtypeOf(o);
            for (const auto& f : sub.fields)
                out << " [" << mp.value(o, f.number) << "]";
            out << "\n";
        }
        // The display is dereferenced without a check, so a display must exist for this map.
        xgo::MapDisplay* d = xgo::Services::current().display(m);
        out << "view " << d->currentView() << "/" << d->viewCount() << " tab " << d->currentTab() << "\n";
        for (const auto& e : d->styleEntries())
            out << "style " << e.view << " " << e.ref.type << "/" << e.ref.subtype << " L" << e.level << " "
                << e.style.colour1 << " " << e.style.colour2 << " " << e.style.colour3 << " " << e.style.pattern << " "
                << e.style.width1 << " " << e.style.width2 << "\n";
        std::vector<std::string> perObject;
        // Only styles whose handle still maps to a live object are kept, and the lines are sorted
        // so the dump does not depend on the container's order; as strings, "object style 10"
        // sorts before "object style 9".
        for (const auto& [h, st] : d->objectStyles()) {
            if (auto i = mp.liveIndex(h))
                perObject.push_back("object style " + std::to_string(mp.identifier(*i)) + " " +
                                    std::to_string(st.colour1));
        }
        std::sort(perObject.begin(), perObject.end());
        for (const auto& line : perObject)
            out << line << "\n";
        for (const auto& l : d->layers())
            out << "layer " << l->subtype.type << "/" << l->subtype.subtype << " own " << l->own.type << "/"
                << l->own.subtype << " field " << l->field << " name " << l->name << "\n";
        for (const auto& t : d->tabs()) {
            out << "tab " << t.number << " " << t.name << " " << t.flags;
            for (const auto& [ref, v] : t.visibility)
                out << " " << ref.type << "/" << ref.subtype << "=" << v;
            out << "\n";
        }
        return out.str();
    }

    // Held as an optional so SetUp can build it in place and TearDown can end it before the
    // fixture itself is destroyed.
    std::optional<testsupport::ScopedSession> session;
    XGOMAP map = nullptr;
    testsupport::TempFolder folder{"xgo_io"};
    // This references the folder's own path, and it is declared after folder so that the folder is
    // initialised first.
    const std::filesystem::path& dir = folder.path();
};
