#include "xgo/io/SqliteDb.h"

#include "xgo/io/IoError.h"

namespace xgo::io {

Db::Db(const std::string& path, int flags) : path_(path) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    db_.reset(db);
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
    throw IoError(path_ + " : " + what + (reason.empty() ? "" : " (" + reason + ")"));
}

std::string quotedName(std::string_view name, char quote) {
    std::string out(1, quote);
    for (char c : name) {
        out += c;
        if (c == quote) out += quote;
    }
    return out + quote;
}

void bindText(Db& db, sqlite3_stmt* s, int column, std::string_view text) {
    if (sqlite3_bind_text(s, column, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        db.fail("écriture impossible");
}

bool tableExists(Db& db, const std::string& name) {
    Statement s = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    bindText(db, s.get(), 1, name);
    return db.step(s.get());
}

std::string_view textAt(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string_view(text, std::size_t(sqlite3_column_bytes(s, column))) : std::string_view();
}

}  // namespace xgo::io
