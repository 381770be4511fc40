/*
 * Wraps one SQLite connection so that each failure it reports throws IoError naming the file. It
 * also implements insertRows with a temporary virtual table, xgo_rows, whose scan pulls rows from
 * a RowSource bound as a pointer. Running the INSERT ... SELECT drives the cursor callbacks:
 * rowsFilter receives the pointer and reads the first row, rowsNext reads each further row, and
 * rowsColumn asks the source for each value. Exceptions from the source cannot cross SQLite's C
 * frames. They are parked in the source's failure slot, and insertRows rethrows them once
 * sqlite3_step returns.
 */
#include "xgo/io/SqliteDb.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "xgo/io/IoError.h"

namespace xgo::io {

// RowSource names this struct as its one friend, which lets the callbacks and insertRows reach its
// private failure slot.
struct RowSourceAccess {
    static std::exception_ptr& failure(RowSource& s) { return s.failure_; }
};

namespace {

// ---- The virtual table behind insertRows -----------------------------------------
//
// "xgo_rows(N)" has a hidden first column, `source`, and N value columns;
// a scan needs `source = ?` bound to a RowSource pointer and reads that
// source to its end.

constexpr const char* kRowSourceType = "xgo_row_source";

// row serves as the rowid: rowsFilter resets it to 0 and advanceRows increments it before the row
// is read, so the first row is 1.
struct RowsCursor : sqlite3_vtab_cursor {
    RowSource* source = nullptr;
    bool atEnd = true;
    sqlite3_int64 row = 0;
};

// Moves a cursor on; exceptions stay with the source until the statement
// is over.
int advanceRows(RowsCursor& c) {
    // An exception must not unwind through SQLite, so it is stored in the source and reported as
    // SQLITE_ERROR; atEnd stops the scan.
    try {
        c.atEnd = !c.source->next();
        ++c.row;
        return SQLITE_OK;
    } catch (...) {
        RowSourceAccess::failure(*c.source) = std::current_exception();
        c.atEnd = true;
        return SQLITE_ERROR;
    }
}

int rowsConnect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** table, char**) {
    // argv[0..2] are the module, database and table names, and argv[3] is the N of xgo_rows(N).
    // For example, N = 2 declares "CREATE TABLE x(source HIDDEN, c0, c1)"; text that is not a
    // number gives no value columns.
    const int columns = argc > 3 ? std::atoi(argv[3]) : 0;
    std::string sql = "CREATE TABLE x(source HIDDEN";
    for (int i = 0; i < columns; ++i)
        sql += ", c" + std::to_string(i);
    const int rc = sqlite3_declare_vtab(db, (sql + ")").c_str());
    if (rc != SQLITE_OK) return rc;
    *table = new (std::nothrow) sqlite3_vtab{};
    return *table ? SQLITE_OK : SQLITE_NOMEM;
}

int rowsDisconnect(sqlite3_vtab* table) {
    delete table;
    return SQLITE_OK;
}

int rowsBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // The equality value on `source` becomes argv[0] of rowsFilter. omit stops SQLite from
        // re-testing it against the column, which rowsColumn always returns as NULL and which
        // would therefore never match.
        if (c.iColumn == 0 && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.usable) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 1;
            return SQLITE_OK;
        }
    }
    // Marks any plan without the source value as unusable, so a scan with nothing to read is
    // refused rather than run.
    return SQLITE_CONSTRAINT;  // nothing to read without a source
}

int rowsOpen(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    *cursor = new (std::nothrow) RowsCursor{};
    return *cursor ? SQLITE_OK : SQLITE_NOMEM;
}

int rowsClose(sqlite3_vtab_cursor* cursor) {
    delete static_cast<RowsCursor*>(cursor);
    return SQLITE_OK;
}

int rowsFilter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
    auto& c = *static_cast<RowsCursor*>(cursor);
    // sqlite3_value_pointer yields the pointer only when it was bound with the same type string,
    // kRowSourceType; anything else gives null and an error.
    c.source = argc > 0 ? static_cast<RowSource*>(sqlite3_value_pointer(argv[0], kRowSourceType)) : nullptr;
    c.row = 0;
    if (!c.source) {
        c.atEnd = true;
        return SQLITE_ERROR;
    }
    return advanceRows(c);
}

int rowsNext(sqlite3_vtab_cursor* cursor) {
    return advanceRows(*static_cast<RowsCursor*>(cursor));
}

int rowsEof(sqlite3_vtab_cursor* cursor) {
    return static_cast<RowsCursor*>(cursor)->atEnd ? 1 : 0;
}

int rowsColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int i) {
    auto& c = *static_cast<RowsCursor*>(cursor);
    // The hidden source column keeps nothing, so it reads as NULL.
    if (i == 0) {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    try {
        // SQL column i is value column i - 1 for the source: c0 is asked for as 0.
        c.source->column(context, i - 1);
        return SQLITE_OK;
    } catch (...) {
        RowSourceAccess::failure(*c.source) = std::current_exception();
        sqlite3_result_error(context, "row source failed", -1);
        return SQLITE_ERROR;
    }
}

int rowsRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid) {
    *rowid = static_cast<RowsCursor*>(cursor)->row;
    return SQLITE_OK;
}

// The table has no storage, so create/connect both only declare the schema and destroy/disconnect
// both only free the struct. With no xUpdate set, the table is read-only.
sqlite3_module makeRowsModule() {
    sqlite3_module m{};
    m.xCreate = rowsConnect;
    m.xConnect = rowsConnect;
    m.xBestIndex = rowsBestIndex;
    m.xDisconnect = rowsDisconnect;
    m.xDestroy = rowsDisconnect;
    m.xOpen = rowsOpen;
    m.xClose = rowsClose;
    m.xFilter = rowsFilter;
    m.xNext = rowsNext;
    m.xEof = rowsEof;
    m.xColumn = rowsColumn;
    m.xRowid = rowsRowid;
    return m;
}

const sqlite3_module kRowsModule = makeRowsModule();

}  // namespace

Db::Db(const std::string& path, int flags) : path_(path) {
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's internal locking, which holds only while a single thread uses the
    // connection.
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(db);
    // db_ takes the handle before fail runs, so sqlite3_errmsg can give the reason and the Closer
    // still closes a handle whose open failed.
    if (rc != SQLITE_OK) fail("ouverture impossible");
}

void Db::exec(const std::string& sql) {
    if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail("écriture impossible");
}

Statement Db::prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), int(sql.size()), &s, nullptr) != SQLITE_OK)
        fail("écriture impossible");
    return Statement(s);
}

bool Db::step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(s);
        fail("écriture d'un objet refusée");
    }
    return rc == SQLITE_ROW;
}

void Db::fail(const std::string& what) {
    std::string reason = db_ ? sqlite3_errmsg(db_.get()) : "";
    // SQLite says "disk I/O error" for a full disk or a file size limit
    // alike: the error of the file's last failed system call tells which.
    if (db_) {
        // Masking with 0xff keeps the primary code of an extended one, so for example
        // SQLITE_IOERR_WRITE counts as SQLITE_IOERR.
        const int primary = sqlite3_extended_errcode(db_.get()) & 0xff;
        int system = 0;
        if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) &&
            sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_LAST_ERRNO, &system) == SQLITE_OK && system != 0)
            reason += std::string(reason.empty() ? "" : " : ") + std::strerror(system);
    }
    // The message reads, for example, "/x/a.gpkg : écriture impossible (disk I/O error : No space
    // left on device)".
    throw IoError(path_ + " : " + what + (reason.empty() ? "" : " (" + reason + ")"));
}

// Doubling the quote character escapes it: a"b quoted with '"' becomes "a""b".
std::string quotedName(std::string_view name, char quote) {
    std::string out(1, quote);
    for (char c : name) {
        out += c;
        if (c == quote) out += quote;
    }
    return out + quote;
}

void bindText(Db& db, sqlite3_stmt* s, int column, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may point into a temporary that
    // dies after the call.
    if (sqlite3_bind_text(s, column, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        db.fail("écriture impossible");
}

bool tableExists(Db& db, const std::string& name) {
    Statement s = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    bindText(db, s.get(), 1, name);
    return db.step(s.get());
}

std::string_view textAt(sqlite3_stmt* s, int column) {
    // The length is taken after sqlite3_column_text, so it counts the text's bytes. NULL and ''
    // both give an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(s, column))) : std::string_view();
}

void insertRows(Db& db, const std::string& table, const std::vector<std::string>& columns, RowSource& source) {
    if (sqlite3_create_module(db.handle(), "xgo_rows", &kRowsModule, nullptr) != SQLITE_OK)
        db.fail("écriture impossible");
    // Created in temp, so nothing of the virtual table is written into the document file.
    db.exec("CREATE VIRTUAL TABLE temp.xgo_rows USING xgo_rows(" + std::to_string(columns.size()) + ")");
    // Gone whatever happens, once the statement reading it is finalised.
    struct Drop {
        sqlite3* db;
        // The DROP's result is ignored because a destructor must not throw. Drop is declared
        // before `insert`, so it runs after the statement is finalised.
        ~Drop() { sqlite3_exec(db, "DROP TABLE temp.xgo_rows", nullptr, nullptr, nullptr); }
    } drop{db.handle()};
    std::string sql = "INSERT INTO " + quotedName(table, '"') + " (";
    std::string values;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        sql += (i ? ", " : "") + quotedName(columns[i], '"');
        values += (i ? ", c" : "c") + std::to_string(i);
    }
    // For example, table roads with columns {name, width} gives: INSERT INTO "roads" ("name",
    // "width") SELECT c0, c1 FROM temp.xgo_rows WHERE source = ? .
    Statement insert = db.prepare(sql + ") SELECT " + values + " FROM temp.xgo_rows WHERE source = ?");
    // No destructor is passed: the caller owns the source, and it outlives this statement.
    sqlite3_bind_pointer(insert.get(), 1, &source, kRowSourceType, nullptr);
    std::exception_ptr& failure = RowSourceAccess::failure(source);
    // Clears any failure left over from an earlier call on the same source, so only this run's
    // failure is rethrown.
    failure = nullptr;
    // A single step runs the whole insert, reading the source to its end.
    const int rc = sqlite3_step(insert.get());
    // The source's own exception takes precedence over SQLite's generic error for the same
    // failure.
    if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    if (rc != SQLITE_DONE) db.fail("écriture d'un objet refusée");
}

}  // namespace xgo::io
