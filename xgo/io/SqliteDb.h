// A SQLite connection for the document code, which reads and writes our own
// GeoPackages directly (no GDAL on that path: GDAL is loaded only for the
// formats of other software). Every failure throws IoError naming the file.
#pragma once

#include <sqlite3.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xgo::io {

struct StatementFinaliser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinaliser>;

class Db {
public:
    // One connection used by this thread only: no locking inside SQLite.
    Db(const std::string& path, int flags);
    sqlite3* handle() const { return db_.get(); }
    const std::string& path() const { return path_; }
    void exec(const std::string& sql);
    Statement prepare(const std::string& sql);
    // Steps a statement: true on a row, false when done.
    bool step(sqlite3_stmt* s);
    [[noreturn]] void fail(const std::string& what);

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::string path_;
    std::unique_ptr<sqlite3, Closer> db_;
};

// Rows that insertRows hands to SQLite one at a time, as it asks for them.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Moves to the next row (the first on the first call); false when none
    // is left. The values of the previous row are no longer needed then.
    virtual bool next() = 0;
    // Sets the value of column `i` of the current row (sqlite3_result_*).
    virtual void column(sqlite3_context* context, int i) = 0;

private:
    friend struct RowSourceAccess;
    std::exception_ptr failure_;  // thrown by next or column inside SQLite
};

// Inserts every row of `source` into `columns` of `table` with a single
// statement run once ("INSERT ... SELECT" from a virtual table reading the
// source): a statement run for each row costs more in SQLite than the row
// itself (the statement's start and end, AUTOINCREMENT's bookkeeping).
// Throws IoError, or what the source threw.
void insertRows(Db& db, const std::string& table, const std::vector<std::string>& columns, RowSource& source);

// `name` between `quote` characters, those inside doubled.
std::string quotedName(std::string_view name, char quote);

void bindText(Db& db, sqlite3_stmt* s, int column, std::string_view text);

bool tableExists(Db& db, const std::string& name);

// The text of a column of the current row ("" for NULL).
std::string_view textAt(sqlite3_stmt* s, int column);

}  // namespace xgo::io
