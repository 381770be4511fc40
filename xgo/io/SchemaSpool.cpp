#include "xgo/io/SchemaSpool.h"

#include <algorithm>
#include <limits>

#include "xgo/io/IoError.h"
#include "xgo/io/SqliteDb.h"

namespace xgo::io {

namespace {

long long countEntries(Db& db) {
    Statement count = db.prepare("SELECT count(*) FROM sqlite_master");
    db.step(count.get());
    return sqlite3_column_int64(count.get(), 0);
}

// Runs `edit` on the schema table as ordinary rows, then has SQLite read
// the schema again before the next statement.
template <class Edit>
void editSchema(Db& db, Edit&& edit) {
    db.exec("COMMIT");
    db.exec("PRAGMA writable_schema = ON");
    db.exec("BEGIN");
    edit();
    db.exec("COMMIT");
    db.exec("PRAGMA writable_schema = RESET");
    db.exec("BEGIN");
}

}  // namespace

SchemaSpool::SchemaSpool(Db& db, std::size_t batch) : db_(db), batch_(std::max<std::size_t>(batch, 1)) {
    // Pages an auto-vacuum could move must all be in the schema: such a
    // file keeps every entry in place (correct, only slower).
    Statement vacuum = db.prepare("PRAGMA auto_vacuum");
    if (db.step(vacuum.get()) && sqlite3_column_int(vacuum.get(), 0) != 0)
        batch_ = std::numeric_limits<std::size_t>::max();
    // A connection in defensive mode refuses writing the schema table.
    if (sqlite3_db_config(db.handle(), SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr) != SQLITE_OK)
        batch_ = std::numeric_limits<std::size_t>::max();
}

void SchemaSpool::setAside(const std::vector<std::string>& tables) {
    waiting_.insert(waiting_.end(), tables.begin(), tables.end());
    if (waiting_.size() >= batch_) moveOut();
}

void SchemaSpool::moveOut() {
    if (waiting_.empty()) return;
    editSchema(db_, [&] {
        std::vector<Entry> batch;
        Statement read =
            db_.prepare("SELECT rowid, type, name, tbl_name, rootpage, sql FROM sqlite_master WHERE tbl_name = ?");
        Statement remove = db_.prepare("DELETE FROM sqlite_master WHERE tbl_name = ?");
        for (const std::string& table : waiting_) {
            bindText(db_, read.get(), 1, table);
            while (db_.step(read.get())) {
                Entry e{sqlite3_column_int64(read.get(), 0), std::string(textAt(read.get(), 1)),
                        std::string(textAt(read.get(), 2)),  std::string(textAt(read.get(), 3)),
                        sqlite3_column_int64(read.get(), 4), std::nullopt};
                if (sqlite3_column_type(read.get(), 5) != SQLITE_NULL) e.sql = std::string(textAt(read.get(), 5));
                batch.push_back(std::move(e));
            }
            sqlite3_reset(read.get());
            bindText(db_, remove.get(), 1, table);
            db_.step(remove.get());
            sqlite3_reset(remove.get());
        }
        // Within a batch, the order SQLite made them in: a table before its
        // triggers and indexes.
        std::sort(batch.begin(), batch.end(), [](const Entry& a, const Entry& b) { return a.rowid < b.rowid; });
        aside_.insert(aside_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    });
    waiting_.clear();
}

void SchemaSpool::restore() {
    waiting_.clear();  // still in the schema
    if (aside_.empty()) return;
    editSchema(db_, [&] {
        const long long expected = countEntries(db_) + static_cast<long long>(aside_.size());
        Statement insert =
            db_.prepare("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES (?, ?, ?, ?, ?)");
        for (const Entry& e : aside_) {
            bindText(db_, insert.get(), 1, e.type);
            bindText(db_, insert.get(), 2, e.name);
            bindText(db_, insert.get(), 3, e.table);
            sqlite3_bind_int64(insert.get(), 4, e.rootPage);
            if (e.sql)
                bindText(db_, insert.get(), 5, *e.sql);
            else
                sqlite3_bind_null(insert.get(), 5);
            db_.step(insert.get());
            sqlite3_reset(insert.get());
        }
        // Counted as rows, before SQLite reads them as a schema: reading the
        // whole schema here would cost, for each spatial index, a walk over
        // every table (SQLite marks a virtual table's own tables so); the
        // texts are those SQLite wrote.
        if (countEntries(db_) != expected) db_.fail("schéma incomplet");
    });
    aside_.clear();
}

}  // namespace xgo::io
