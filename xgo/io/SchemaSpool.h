// Keeps the making of a file of many tables linear in their number.
//
// SQLite reads each new schema entry back by scanning the whole schema
// table, and walks every table it knows, at every CREATE: a document of
// thousands of subtypes (each a feature table, its spatial index and their
// triggers, a dozen entries) costs the square of their number, minutes for
// 2 000 subtypes. Tables that are complete are therefore set aside: their
// schema entries move out of the schema table into memory (their pages stay
// where they are, untouched), so that each CREATE sees only a few entries,
// and all go back at the end, where SQLite reads the whole schema once.
//
// Only for a new file the caller alone writes (a save's temporary file)
// without auto-vacuum, which would move pages the schema does not show.
// Nothing may use a table once it is set aside. Setting aside and restoring
// commit the caller's transaction and begin a new one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace xgo::io {

class Db;

class SchemaSpool {
public:
    // Entries are set aside once the tables waiting reach `batch`.
    explicit SchemaSpool(Db& db, std::size_t batch = 64);
    SchemaSpool(const SchemaSpool&) = delete;
    SchemaSpool& operator=(const SchemaSpool&) = delete;

    // `tables` are complete: their entries, with those of their triggers
    // and indexes, go out of the schema at the next batch. Throws IoError.
    void setAside(const std::vector<std::string>& tables);
    // Puts every entry set aside back, in the order SQLite made them, and
    // checks that every entry is back. Throws IoError.
    void restore();

private:
    struct Entry {
        long long rowid;
        std::string type, name, table;
        long long rootPage;
        std::optional<std::string> sql;
    };
    void moveOut();

    Db& db_;
    std::size_t batch_;
    std::vector<std::string> waiting_;
    std::vector<Entry> aside_;
};

}  // namespace xgo::io
